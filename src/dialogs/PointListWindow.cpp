// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PointListWindow.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "model/PointListLines.h"
#include "model/Workspace.h"
#include "picture/Twips.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace dialogs {

namespace {

// The text box keeps "\n" line ends; the program's texts end lines with CR LF.
QString toEditorText(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString toProgramText(const QString &text) {
    // In one pass: a long list's line ends replaced one by one in place would move the rest of
    // the text at each.
    QString result;
    result.reserve(text.size() + text.count(u'\n'));
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', from)) {
        result.append(QStringView(text).mid(from, at - from));
        result.append(QLatin1String("\r\n"));
        from = at + 1;
    }
    result.append(QStringView(text).mid(from));
    return result;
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

PointListWindow::PointListWindow(model::Workspace &workspace, platform::Services &services,
                                 QWidget *owner)
    : QDialog(owner), m_workspace(workspace), m_services(services) {
    setObjectName(QStringLiteral("pointListWindow"));
    setWindowTitle(QStringLiteral("XY入力"));
    applyDialogFrame(*this, picture::twipsRect(10920, 5490, 4755, 3945), Ownership::Owned);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("pointListEdit"));
    m_edit->setGeometry(picture::twipsRect(120, 120, 4455, 3135));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons, as in any other text box of the program.
    m_edit->setTabChangesFocus(true);
    m_edit->setAccessibleName(QStringLiteral("XY座標の一覧"));
    m_edit->horizontalScrollBar()->setAccessibleName(QStringLiteral("横スクロールバー"));
    m_edit->verticalScrollBar()->setAccessibleName(QStringLiteral("縦スクロールバー"));

    m_okButton = makeButton(this, QStringLiteral("okButton"), QStringLiteral("OK"),
                            TwipsBox{600, 3360, 1215, 495});
    m_cancelButton = makeButton(this, QStringLiteral("cancelButton"), QStringLiteral("キャンセル"),
                                TwipsBox{1920, 3360, 1095, 495});
    m_applyButton = makeButton(this, QStringLiteral("applyButton"), QStringLiteral("適用"),
                               TwipsBox{3120, 3360, 1215, 495});
    setTabOrder(m_edit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_applyButton);

    connect(m_edit, &QPlainTextEdit::textChanged, this, &PointListWindow::takeEditedText);
    connect(m_okButton, &QPushButton::clicked, this, &PointListWindow::keepListAndHide);
    connect(m_cancelButton, &QPushButton::clicked, this, &PointListWindow::restoreListAndHide);
    connect(m_applyButton, &QPushButton::clicked, this, &PointListWindow::keepList);

    showPointList();
    connect(&m_workspace, &model::Workspace::pointListChanged, this,
            &PointListWindow::showPointList);
    connect(&m_workspace, &model::Workspace::pointAppended, this,
            &PointListWindow::showAppendedPoint);
}

void PointListWindow::showPointList() {
    // What the box itself handed over is in it already.
    if (m_handingOver) {
        return;
    }
    const QString list = toEditorText(m_workspace.pointList());
    // A text box notifies a change only when its text really changes.
    if (list != editorText(*m_edit)) {
        m_writing = true;
        m_edit->setPlainText(list);
        m_writing = false;
        // A list shown afresh is read from its end, where the next point goes.
        m_edit->moveCursor(QTextCursor::End);
    }
}

void PointListWindow::showAppendedPoint(const QString &line) {
    // Inserting at the end touches only the last block, whatever the length of the list.
    QTextCursor end(m_edit->document());
    end.movePosition(QTextCursor::End);
    m_writing = true;
    end.insertText(toEditorText(line));
    m_writing = false;
    // The newest point stays in view. The user's own typing keeps the caret where the user put
    // it, or the next key would land at the end of the list.
    m_edit->moveCursor(QTextCursor::End);
}

void PointListWindow::takeEditedText() {
    m_applyButton->setEnabled(true);
    if (!m_writing) {
        m_handingOver = true;
        m_workspace.setPointList(toProgramText(editorText(*m_edit)));
        m_handingOver = false;
    }
}

void PointListWindow::keepList() {
    m_applyButton->setEnabled(false);
    m_workspace.keepPointList();
}

// OK keeps what the user collected, as Apply does; only Cancel drops changes.
void PointListWindow::keepListAndHide() {
    keepList();
    hide();
}

void PointListWindow::restoreListAndHide() {
    if (m_workspace.restoreDropsPoints() &&
        !m_services.messageBox().askYesNo(dropPointsQuestion(), platform::MsgIcon::Warning,
                                          platform::applicationTitle())) {
        return;
    }
    m_workspace.restorePointList();
    hide();
}

void PointListWindow::reject() {
    keepListAndHide();
}

QString PointListWindow::dropPointsQuestion() {
    return QStringLiteral("追加した点を破棄しますか？");
}

void PointListWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PointListWindow::removeLastPointLine() {
    // The document ends its blocks with separators of its own; as line ends, one character
    // each, the positions in the text stay the cursor's.
    QString text = m_edit->document()->toRawText();
    std::replace_if(
        text.begin(), text.end(),
        [](QChar ch) { return ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator; },
        u'\n');
    if (const auto line = model::lastPointLine(text)) {
        QTextCursor cursor(m_edit->document());
        cursor.beginEditBlock();
        cursor.setPosition(int(line->first));
        cursor.setPosition(int(line->second), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        cursor.endEditBlock();
    }
}

} // namespace dialogs
