// The point list window: the collected points as editable text, a header line and one "x,y"
// line per click on the picture. Apply and OK keep a copy of the list; Cancel goes back to it.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class frmText : public QDialog {
    Q_OBJECT
public:
    // Builds the window and loads the list from its kept copy.
    explicit frmText(QWidget *owner);
    static platform::FormInstance<frmText> &instance();

    // Adds the line x + "," + y at the end of the list. The cost does not grow with the length
    // of the list.
    void appendPoint(const QString &xText, const QString &yText);
    // The list as a file receives it: every line ended by CR LF.
    QString pointText() const;

    // Esc belongs to the text box: the window has no cancel button.
    void reject() override;

private:
    void Form_Load();
    void Text1_Change();
    void cmdset_Click();
    void cmdOK_Click();
    void cmdcancel_Click();
    void keepText();
    void restoreKeptText();

    QPlainTextEdit *Text1 = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdcancel = nullptr;
    QPushButton *cmdset = nullptr;
};
