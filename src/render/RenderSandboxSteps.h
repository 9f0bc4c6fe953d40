// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of enterRenderSandbox that need a file of their own: the system call filter and
// the Landlock rules. Linux only.
#pragma once

#include <QString>
#include <QStringList>

namespace render::sandbox {

enum class StepResult { Applied, Unavailable, Failed };

// Installs the filter on every thread of the process; needs no new privileges set first.
StepResult applySyscallFilter(QString *what);

// The folders and files the render process may read, those of them that exist.
QStringList readableLocations();

// Restricts the file system to reading locations; no writing anywhere, no executing. Needs no
// new privileges set first and a few descriptors free.
StepResult applyFileAccess(const QStringList &locations, QString *what);

} // namespace render::sandbox
