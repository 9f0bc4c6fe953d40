// SPDX-License-Identifier: GPL-3.0-or-later
// Test doubles for the platform services: each records what the program asked of it and
// answers from a script, so no test ever waits on a real dialog.
#pragma once

#include "picture/SvgDocument.h"
#include "platform/Services.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

namespace testing {

struct ShownMessage {
    QString text;
    platform::MsgIcon icon;
    QString caption;
    platform::DefaultAnswer defaultAnswer = platform::DefaultAnswer::No; // of a question
};

class RecordingMessageBox final : public platform::MessageBoxService {
public:
    void show(const QString &text, platform::MsgIcon icon, const QString &caption) override {
        shown.append({text, icon, caption});
        if (onMessage) {
            onMessage();
        }
    }
    // Answers in order, true for Yes; with no answer left, the box's default button.
    bool askYesNo(const QString &text, platform::MsgIcon icon, const QString &caption,
                  platform::DefaultAnswer answer = platform::DefaultAnswer::No) override {
        asked.append({text, icon, caption, answer});
        if (onMessage) {
            onMessage();
        }
        if (answers.empty()) {
            return answer == platform::DefaultAnswer::Yes;
        }
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    QList<ShownMessage> shown;
    QList<ShownMessage> asked;
    std::deque<bool> answers;
    // Runs as each message is shown or question asked, before it is answered.
    std::function<void()> onMessage;
};

class ScriptedFileDialogs final : public platform::FileDialogService {
public:
    std::optional<QString> getOpenFileName(const platform::FileDialogRequest &request) override {
        openRequests.append(request);
        return next(openAnswers);
    }
    // As the toolkit's dialog does: with kOverwritePrompt, a chosen file that exists is asked
    // about, and No leaves the dialog open for the next answer.
    std::optional<QString> getSaveFileName(const platform::FileDialogRequest &request) override {
        saveRequests.append(request);
        for (;;) {
            std::optional<QString> answer = next(saveAnswers);
            if (!answer || !(request.flags & platform::kOverwritePrompt) ||
                !QFileInfo(*answer).isFile()) {
                return answer;
            }
            overwriteQuestions.append(*answer);
            if (overwriteAnswers.empty() || overwriteAnswers.front()) {
                if (!overwriteAnswers.empty()) {
                    overwriteAnswers.pop_front();
                }
                return answer;
            }
            overwriteAnswers.pop_front();
        }
    }
    // Answers in order; nullopt is a cancelled dialog. With no answer left, the dialog cancels.
    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    QList<platform::FileDialogRequest> openRequests;
    QList<platform::FileDialogRequest> saveRequests;
    // The overwrite questions' answers in order, true for Yes; with none left, Yes (the user
    // meant the file chosen). The files asked about, in order.
    std::deque<bool> overwriteAnswers;
    QStringList overwriteQuestions;

private:
    static std::optional<QString> next(std::deque<std::optional<QString>> &answers) {
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

class ScriptedColorDialog final : public platform::ColorDialogService {
public:
    struct Request {
        std::uint32_t initial;
        int flags;
    };
    std::optional<std::uint32_t> pickColor(std::uint32_t initial, int flags) override {
        requests.append({initial, flags});
        if (answers.empty()) {
            return std::nullopt;
        }
        std::optional<std::uint32_t> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::deque<std::optional<std::uint32_t>> answers;
    QList<Request> requests;
};

// Answers on the GUI thread, as Qt's clipboard does, in the program's own order of types.
class FakeClipboard final : public platform::ClipboardService {
public:
    bool readsOnWorker() const override { return false; }
    platform::PastedData read(const std::atomic_bool &) const override {
        using Kind = platform::PastedData::Kind;
        for (const QString &type : platform::pastedByteTypes()) {
            if (const QByteArray bytes = encoded.value(type); !bytes.isEmpty()) {
                return {type == picture::svgMimeType() ? Kind::Svg : Kind::Raster, bytes, {}};
            }
        }
        if (picture.isNull()) {
            return {};
        }
        return {Kind::Bitmap, QByteArray(), picture};
    }
    QImage picture;
    // Data by type, as another program put it there.
    QHash<QString, QByteArray> encoded;
};

class RecordingHelp final : public platform::HelpService {
public:
    QString showContents(QWidget *, const QString &helpFile) override {
        requests.append(helpFile);
        return answer;
    }
    QStringList requests;
    QString answer;
};

// A set of services made of fresh doubles for one test, handed to the windows it opens, with
// access to each double.
struct FakeServices {
    FakeServices();
    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

    platform::Services services;
    RecordingMessageBox *messages;
    ScriptedFileDialogs *files;
    ScriptedColorDialog *colors;
    FakeClipboard *clipboard;
    RecordingHelp *help;
};

} // namespace testing
