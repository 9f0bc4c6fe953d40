// Every way a picture reaches the picture surface or leaves it: the open dialog, a dropped
// file, the clipboard, the command line and Close. Only names that pass isPictureFile are
// taken; a file that cannot be read is reported and changes nothing.
#pragma once

#include <QString>
#include <functional>

class QDragMoveEvent;
class QDropEvent;

namespace platform {
class Services;
}

namespace mainwindow {

class PictureSurface;

class PictureSources {
public:
    // layout runs the viewport layout after a new picture has arrived.
    PictureSources(PictureSurface &surface, platform::Services &services,
                   std::function<void()> layout);

    // The open-file filter: the five picture kinds, and all files.
    static QString openFilter();

    void openPicture();
    // The command-line text at start, taken whole as one candidate path.
    void takeCommandLine(const QString &commandLine);
    void pastePicture();
    void closePicture();

    void dragOver(QDragMoveEvent *event) const;
    void drop(QDropEvent *event);

private:
    // Loads path if its name is a picture's and runs the layout; a load failure is reported.
    void takeIfPictureFile(const QString &path);

    PictureSurface &m_surface;
    platform::Services &m_services;
    std::function<void()> m_layout;
};

} // namespace mainwindow
