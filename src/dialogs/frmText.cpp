#include "dialogs/frmText.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "model/SettingSlots.h"
#include "platform/Twips.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

using dialogs::TwipsBox;

namespace {

// The kept copy of the list.
constexpr int kListSlot = 100;

// The text box keeps "\n" line ends; the program's texts end lines with CR LF.
QString toEditorText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString toProgramText(QString text) {
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// The text box's text exactly as it holds it, lines ended by "\n". toPlainText() would also
// turn every no-break space into a plain space, and the list and its file must keep what the
// user typed or pasted.
QString editorText(const QPlainTextEdit &edit) {
    QString text = edit.document()->toRawText();
    for (QChar &ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            ch = u'\n';
        }
    }
    return text;
}

} // namespace

frmText::frmText(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmText"));
    setWindowTitle(QStringLiteral("XY入力"));
    dialogs::applyDialogFrame(*this, platform::twipsRect(10920, 5490, 4755, 3945),
                              dialogs::Ownership::Owned);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(platform::twipsRect(120, 120, 4455, 3135));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons, as in any other text box of the program.
    Text1->setTabChangesFocus(true);
    Text1->setAccessibleName(QStringLiteral("XY座標の一覧"));
    Text1->horizontalScrollBar()->setAccessibleName(QStringLiteral("横スクロールバー"));
    Text1->verticalScrollBar()->setAccessibleName(QStringLiteral("縦スクロールバー"));

    cmdOK = dialogs::makeButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"),
                                TwipsBox{600, 3360, 1215, 495});
    cmdcancel = dialogs::makeButton(this, QStringLiteral("cmdcancel"), QStringLiteral("キャンセル"),
                                    TwipsBox{1920, 3360, 1095, 495});
    cmdset = dialogs::makeButton(this, QStringLiteral("cmdset"), QStringLiteral("適用"),
                                 TwipsBox{3120, 3360, 1215, 495});
    setTabOrder(Text1, cmdOK);
    setTabOrder(cmdOK, cmdcancel);
    setTabOrder(cmdcancel, cmdset);

    connect(Text1, &QPlainTextEdit::textChanged, this, &frmText::Text1_Change);
    connect(cmdOK, &QPushButton::clicked, this, &frmText::cmdOK_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmText::cmdcancel_Click);
    connect(cmdset, &QPushButton::clicked, this, &frmText::cmdset_Click);

    Form_Load();
}

platform::FormInstance<frmText> &frmText::instance() {
    static platform::FormInstance<frmText> form;
    return form;
}

void frmText::Form_Load() {
    restoreKeptText();
}

void frmText::appendPoint(const QString &xText, const QString &yText) {
    // Inserting at the end touches only the last block, whatever the length of the list.
    QTextCursor end(Text1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(xText + u',' + yText + u'\n');
}

QString frmText::pointText() const {
    return toProgramText(editorText(*Text1));
}

void frmText::Text1_Change() {
    cmdset->setEnabled(true);
    // The newest line stays in view.
    Text1->moveCursor(QTextCursor::End);
}

void frmText::keepText() {
    cmdset->setEnabled(false);
    mdlset::settingSlots()[kListSlot] = pointText();
}

void frmText::restoreKeptText() {
    const QString kept = toEditorText(mdlset::settingSlots()[kListSlot]);
    // A text box notifies a change only when its text really changes.
    if (kept != editorText(*Text1)) {
        Text1->setPlainText(kept);
    }
}

void frmText::cmdset_Click() {
    keepText();
}

// OK keeps what the user collected, as Apply does; only Cancel drops changes.
void frmText::cmdOK_Click() {
    keepText();
    hide();
}

void frmText::cmdcancel_Click() {
    restoreKeptText();
    hide();
}

void frmText::reject() {}
