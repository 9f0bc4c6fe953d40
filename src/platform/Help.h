// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the program's help file, behind an interface so tests can see the request.
#pragma once

#include <QString>

class QWidget;

namespace platform {

class HelpService {
public:
    virtual ~HelpService() = default;
    // Opens the contents of the help file. Returns an error description, empty on success.
    virtual QString showContents(QWidget *owner, const QString &helpFile) = 0;
};

// On Windows the system help engine; elsewhere the desktop's handler for the file.
class QtHelpService final : public HelpService {
public:
    QString showContents(QWidget *owner, const QString &helpFile) override;
};

} // namespace platform
