// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog buttons' icons of the program's style (a message box's Yes, No, OK): there, and
// read without Qt asking the image plugins (Qt SVG, TIFF, WebP) what their files are, so the
// first message box loads none of those into the program.
#include "platform/LazyIcon.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStyle>
#include <QTest>

class TestDialogButtonIcons : public QObject {
    Q_OBJECT

private slots:
    void loadNoImagePlugin() {
        platform::installLazyStyleIcons(*qApp);
        for (const QStyle::StandardPixmap which :
             {QStyle::SP_DialogOkButton, QStyle::SP_DialogYesButton, QStyle::SP_DialogNoButton,
              QStyle::SP_DialogCancelButton, QStyle::SP_DialogSaveButton}) {
            const QIcon icon = QApplication::style()->standardIcon(which);
            QVERIFY(!icon.isNull());
            QVERIFY(!icon.pixmap(16, 16).isNull());
        }
        QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"),
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        box.close();
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly)) {
            QSKIP("no /proc on this system");
        }
        const QByteArray loaded = maps.readAll();
        QList<const char *> plugins{"libqsvg", "libqtiff", "libqwebp"};
#ifndef QUORVANE_RENDER_IN_PROCESS
        plugins << "libQt6Svg"; // a build drawing SVG in the program links it
#endif
        for (const char *library : plugins) {
            QVERIFY2(!loaded.contains(library), library);
        }
    }
};

QTEST_MAIN(TestDialogButtonIcons)
#include "tst_dialogbuttonicons.moc"
