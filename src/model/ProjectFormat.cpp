// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ProjectFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <array>
#include <cmath>
#include <optional>

namespace model {

namespace {

// Turns a project into indented JSON text and back. Reading goes through gates in a fixed order,
// size, JSON syntax, format name and version, each with its own refusal. After them one
// FieldReader is handed through the field helpers and remembers whether any check failed. The
// helpers carry on after a failure with fallback values, so the half-filled project must not be
// used until the reader's verdict is asked at the end. Keys and row roles are spelled out
// separately in the writing and the reading code and have to stay equal.
constexpr auto kFormatName = "quorvane-project";
constexpr int kMaxDecimals = 255;
// Indexed like the reference rows. The reader demands the same role at the same index, so changing
// the order or a name makes projects already saved unreadable.
const std::array<const char *, kReferenceRowCount> kRowRoles{"xLeft", "xRight", "yTop", "yBottom"};

QJsonObject axisLine(double slope, double intercept, bool log) {
    return QJsonObject{{QStringLiteral("slope"), slope},
                       {QStringLiteral("intercept"), intercept},
                       {QStringLiteral("log"), log}};
}

QJsonObject axisFormat(const AxisFormat &format) {
    return QJsonObject{{QStringLiteral("decimals"), format.decimals},
                       {QStringLiteral("exponent"), format.exponent}};
}

// A reader that stops at the first field that is missing, of the wrong type or out of range:
// every getter then returns a harmless value and ok() turns false for good.
class FieldReader {
public:
    bool ok() const { return m_ok; }

    QJsonObject object(const QJsonObject &in, const char *key) {
        const QJsonValue value = in.value(QLatin1String(key));
        // After an earlier failure this gives an empty object even for a good field. Callers can
        // therefore nest object() calls without testing each level.
        return check(value.isObject()) ? value.toObject() : QJsonObject();
    }
    QJsonArray array(const QJsonObject &in, const char *key) {
        const QJsonValue value = in.value(QLatin1String(key));
        return check(value.isArray()) ? value.toArray() : QJsonArray();
    }
    QString text(const QJsonObject &in, const char *key) {
        const QJsonValue value = in.value(QLatin1String(key));
        if (!check(value.isString())) {
            return QString();
        }
        QString string = value.toString();
        // The limit counts UTF-16 code units, not bytes, and a text of exactly the limit is still
        // accepted.
        return check(string.size() <= kMaxProjectTextLength) ? string : QString();
    }
    bool flag(const QJsonObject &in, const char *key) {
        const QJsonValue value = in.value(QLatin1String(key));
        return check(value.isBool()) && value.toBool();
    }
    double number(const QJsonObject &in, const char *key) {
        const QJsonValue value = in.value(QLatin1String(key));
        return check(value.isDouble() && std::isfinite(value.toDouble())) ? value.toDouble() : 0;
    }
    int integer(const QJsonObject &in, const char *key, int lowest, int highest) {
        const double value = number(in, key);
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined. The floor comparison refuses 2.5 instead of cutting it to 2. The
        // fallback 0 may lie below lowest, which does no harm as the project is then refused.
        return check(value >= lowest && value <= highest && value == std::floor(value)) ? int(value)
                                                                                        : 0;
    }
    // Returns the verdict so far, not just this condition: after one failure a true condition
    // still gives false. The getters rely on this to choose their fallback.
    bool check(bool condition) {
        m_ok = m_ok && condition;
        return m_ok;
    }

private:
    bool m_ok = true;
};

void readAxisLine(FieldReader &reader, const QJsonObject &line, double &slope, double &intercept,
                  bool &log) {
    slope = reader.number(line, "slope");
    intercept = reader.number(line, "intercept");
    log = reader.flag(line, "log");
}

AxisFormat readAxisFormat(FieldReader &reader, const QJsonObject &format) {
    AxisFormat axis;
    axis.decimals = reader.integer(format, "decimals", 0, kMaxDecimals);
    axis.exponent = reader.flag(format, "exponent");
    return axis;
}

std::optional<ProjectPicture> readPicture(FieldReader &reader, const QJsonValue &value) {
    // Only an explicit null means "no picture". A missing key gives an undefined value, which is
    // not null and fails the object check below.
    if (value.isNull()) {
        return std::nullopt;
    }
    if (!reader.check(value.isObject())) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    ProjectPicture picture;
    picture.name = reader.text(object, "name");
    picture.pdfPage = reader.integer(object, "pdfPage", 0, kMaxProjectPdfPage);
    // Read directly and not through text(), so the picture data is not held to
    // kMaxProjectTextLength. The size limit on the whole file still bounds it.
    const QJsonValue data = object.value(QLatin1String("data"));
    if (!reader.check(data.isString())) {
        return std::nullopt;
    }
    const QByteArray base64 = data.toString().toLatin1();
    // Without the abort flag the decoder would skip characters that are not base64, and a spoilt
    // picture would come through as different bytes.
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Empty data is refused too, since a project without a picture is written as null.
    if (!reader.check(bool(decoded) && !decoded.decoded.isEmpty())) {
        return std::nullopt;
    }
    picture.bytes = std::move(decoded.decoded);
    return picture;
}

} // namespace

QString projectRefusalText(ProjectRefusal refusal) {
    switch (refusal) {
    case ProjectRefusal::NotAProject:
        return QStringLiteral("プロジェクトファイルではありません");
    case ProjectRefusal::Damaged:
        return QStringLiteral("プロジェクトファイルが壊れているか、途中で切れています");
    case ProjectRefusal::NewerVersion:
        return QStringLiteral("新しい版の Quorvane で保存されたプロジェクトファイルです");
    case ProjectRefusal::OutOfRange:
        return QStringLiteral("プロジェクトファイルの値が正しくありません");
    case ProjectRefusal::TooLarge:
        return QStringLiteral("プロジェクトファイルが大きすぎて読み込めません");
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new refusal gets no message.
    return QString();
}

bool isProjectFile(const QString &path) {
    return path.endsWith(projectFileSuffix(), Qt::CaseInsensitive);
}

QString projectFileSuffix() {
    return QStringLiteral(".qvproj");
}

QByteArray writeProject(const Project &project) {
    QJsonObject root;
    root.insert(QStringLiteral("format"), QLatin1String(kFormatName));
    root.insert(QStringLiteral("version"), kProjectFormatVersion);
    if (project.picture) {
        root.insert(QStringLiteral("picture"),
                    QJsonObject{{QStringLiteral("name"), project.picture->name},
                                {QStringLiteral("pdfPage"), project.picture->pdfPage},
                                {QStringLiteral("data"),
                                 QString::fromLatin1(project.picture->bytes.toBase64())}});
    } else {
        // Written out as null because the reader refuses a project whose picture key is absent.
        root.insert(QStringLiteral("picture"), QJsonValue::Null);
    }
    const Calibration &c = project.calibration;
    root.insert(QStringLiteral("calibration"),
                QJsonObject{{QStringLiteral("x"), axisLine(c.xSlope, c.xIntercept, c.xLog)},
                            {QStringLiteral("y"), axisLine(c.ySlope, c.yIntercept, c.yLog)}});
    QJsonArray rows;
    // The rows are written in index order, each with its role, which lets the reader check that
    // none has changed places.
    for (int i = 0; i < kReferenceRowCount; ++i) {
        const ReferenceRow &row = project.referenceRows[std::size_t(i)];
        rows.append(QJsonObject{{QStringLiteral("role"), QLatin1String(kRowRoles[std::size_t(i)])},
                                {QStringLiteral("value"), row.valueText},
                                {QStringLiteral("exponent"), row.exponentText},
                                {QStringLiteral("exponentValue"), row.exponentValue},
                                {QStringLiteral("position"), row.positionText}});
    }
    root.insert(QStringLiteral("referenceRows"), rows);
    root.insert(QStringLiteral("displayFormat"),
                QJsonObject{{QStringLiteral("x"), axisFormat(project.format.x)},
                            {QStringLiteral("y"), axisFormat(project.format.y)}});
    root.insert(QStringLiteral("pointList"), project.pointList);
    root.insert(QStringLiteral("zoom"), project.zoom);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::variant<Project, ProjectRefusal> readProject(const QByteArray &text) {
    // Comes before parsing, so an oversized text costs no JSON work. The limit itself, 536870912
    // bytes, is still accepted.
    if (text.size() > kMaxProjectFileBytes) {
        return ProjectRefusal::TooLarge;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    // Valid JSON that is not an object lands here as well: "[1]" is reported as NotAProject, while
    // "{" followed by a broken rest is Damaged.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        // A text that opens like a JSON object is a project cut short or spoilt; anything else
        // is another kind of file.
        return text.trimmed().startsWith('{') ? ProjectRefusal::Damaged
                                              : ProjectRefusal::NotAProject;
    }
    const QJsonObject root = document.object();
    // toString() gives an empty string for a missing or non-text field, so both cases end as
    // NotAProject.
    if (root.value(QLatin1String("format")).toString() != QLatin1String(kFormatName)) {
        return ProjectRefusal::NotAProject;
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    // The version stays a double, so large or fractional values are judged without a cast. With
    // the current version 1, the values 0 and 1.5 are out of range and 2 is a newer version.
    if (!version.isDouble() || version.toDouble() < 1 ||
        version.toDouble() != std::floor(version.toDouble())) {
        return ProjectRefusal::OutOfRange;
    }
    // Must come before the fields are read. A newer project may have other fields, and the user
    // would otherwise be told that its values are wrong.
    if (version.toDouble() > kProjectFormatVersion) {
        return ProjectRefusal::NewerVersion;
    }

    FieldReader reader;
    Project project;
    project.picture = readPicture(reader, root.value(QLatin1String("picture")));
    const QJsonObject calibration = reader.object(root, "calibration");
    Calibration &c = project.calibration;
    readAxisLine(reader, reader.object(calibration, "x"), c.xSlope, c.xIntercept, c.xLog);
    readAxisLine(reader, reader.object(calibration, "y"), c.ySlope, c.yIntercept, c.yLog);
    const QJsonArray rows = reader.array(root, "referenceRows");
    // The count must match exactly, so surplus rows are refused and not silently dropped. The loop
    // is also skipped when an earlier field has already failed.
    if (reader.check(rows.size() == kReferenceRowCount)) {
        for (int i = 0; i < kReferenceRowCount; ++i) {
            const QJsonObject in = rows.at(i).toObject();
            // A row that is not an object turns into an empty one above, so its type is checked
            // here along with its role.
            reader.check(rows.at(i).isObject() && in.value(QLatin1String("role")).toString() ==
                                                      QLatin1String(kRowRoles[std::size_t(i)]));
            ReferenceRow &row = project.referenceRows[std::size_t(i)];
            row.valueText = reader.text(in, "value");
            row.exponentText = reader.text(in, "exponent");
            row.exponentValue =
                reader.integer(in, "exponentValue", kMinRowExponent, kMaxRowExponent);
            row.positionText = reader.text(in, "position");
        }
    }
    const QJsonObject format = reader.object(root, "displayFormat");
    project.format.x = readAxisFormat(reader, reader.object(format, "x"));
    project.format.y = readAxisFormat(reader, reader.object(format, "y"));
    project.pointList = reader.text(root, "pointList");
    project.zoom = reader.number(root, "zoom");
    // number() has already ruled out non-finite values. This adds that a zoom of zero or less is
    // refused.
    reader.check(project.zoom > 0);
    // The one place where the gathered verdict is asked. A field read added after this point would
    // go unchecked.
    if (!reader.ok()) {
        return ProjectRefusal::OutOfRange;
    }
    return project;
}

} // namespace model
