// SPDX-License-Identifier: GPL-3.0-or-later
// The folder where one user's copies of the program meet (the one-copy lock, the picture
// socket): a folder that only this user owns and may write in, so no other user can plant or
// read anything there.
#pragma once

#include <QString>

namespace platform {

struct PrivateFolderChoice {
    QString path;    // empty when no folder is usable
    QString problem; // why not, when path is empty
};

// The per-user runtime folder when it is private, else a folder of our own in the temporary
// folder, created when missing and checked as the runtime folder is.
PrivateFolderChoice choosePrivateFolder();

// Whether path is a real folder (not a symbolic link) that this user owns and that no group
// or other user may enter or write in; why says what is wrong otherwise.
bool isPrivateFolder(const QString &path, QString *why = nullptr);

} // namespace platform
