#include "platform/CommandLine.h"

#include "platform/ProgramFacts.h"

namespace platform {

CommandLineRequest parseCommandLine(const QStringList &arguments) {
    CommandLineRequest request;
    const QStringList rest = arguments.mid(1);
    for (const QString &argument : rest) {
        if (argument == u"--help") {
            request.showHelp = true;
        } else if (argument == u"--version") {
            request.showVersion = true;
        }
    }
    if (!request.answersOnly()) {
        request.pictureText = rest.join(u' ');
    }
    return request;
}

QString usageText() {
    return QStringLiteral(
        "Usage: quorvane [PICTURE]\n"
        "       quorvane --help | --version\n"
        "\n"
        "Shows a picture of a graph and reads its X and Y values off it under the pointer.\n"
        "PICTURE is a .bmp, .ico, .jpg, .gif or .wmf file; all arguments together, joined\n"
        "by single spaces, are taken as its path.\n"
        "\n"
        "  --help     print this help and exit\n"
        "  --version  print the version and exit\n");
}

QString versionText() {
    const ProgramVersion v = programVersion();
    return QStringLiteral("%1 %2.%3.%4.%5")
        .arg(applicationTitle())
        .arg(v.major)
        .arg(v.minor)
        .arg(v.revision)
        .arg(v.build);
}

QString commandLineAnswer(const CommandLineRequest &request) {
    QString answer;
    if (request.showVersion) {
        answer += versionText() + u'\n';
    }
    if (request.showHelp) {
        answer += usageText();
    }
    return answer;
}

} // namespace platform
