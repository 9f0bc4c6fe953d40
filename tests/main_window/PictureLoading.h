// SPDX-License-Identifier: GPL-3.0-or-later
// What the suites about loading pictures share: waiting until a window's load has ended, a
// picture service that holds loads back until the test lets them go, and answering the page
// choice of a many-page PDF.
#pragma once

#include "MainWindowFixture.h"
#include "dialogs/PageChoiceDialog.h"
#include "main_window/PictureSources.h"
#include "picture/PictureFiles.h"

#include <QApplication>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testing {

// Waits until no picture load runs in window and no page choice is open; false when one still
// is after five seconds.
inline bool loadSettles(const StartedMainWindow &window) {
    return QTest::qWaitFor(
        [&window] {
            return !window->pictureSources().isLoading() &&
                   !window->pictureSources().isChoosingPage();
        },
        5000);
}

// Loads with the program's own loader, each only once the test opens the gate or the load is
// told to stop; records what the loads saw.
class GatedPictureFiles final : public picture::PictureFileService {
public:
    picture::PictureLoadResult load(const QString &path,
                                    const std::atomic_bool &stop) const override {
        ++m_started;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The stop flag is set without the lock, so it is looked at every few milliseconds.
            while (!m_open && !stop.load()) {
                m_opened.wait_for(lock, std::chrono::milliseconds(5));
            }
        }
        if (stop.load()) {
            ++m_stopped;
        }
        return picture::loadPictureFile(path, &stop);
    }

    void open() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    int started() const { return m_started.load(); }
    int stopped() const { return m_stopped.load(); }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open = false;
    mutable std::atomic_int m_started{0};
    mutable std::atomic_int m_stopped{0};
};

// Loads with the program's own loader; the first load waits until it is told to stop and only
// then decodes, as a decode under way when the user cancels it. Notes whether that abandoned
// decode still gave a picture.
class AbandonedFirstLoad final : public picture::PictureFileService {
public:
    picture::PictureLoadResult load(const QString &path,
                                    const std::atomic_bool &stop) const override {
        if (m_started++ == 0) {
            while (!stop.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            picture::PictureLoadResult result = picture::loadPictureFile(path, &stop);
            m_abandonedGavePicture = result.ok();
            m_abandonedEnded = true;
            return result;
        }
        return picture::loadPictureFile(path, &stop);
    }
    int started() const { return m_started.load(); }
    bool abandonedEnded() const { return m_abandonedEnded.load(); }
    bool abandonedGavePicture() const { return m_abandonedGavePicture.load(); }

private:
    mutable std::atomic_int m_started{0};
    mutable std::atomic_bool m_abandonedEnded{false};
    mutable std::atomic_bool m_abandonedGavePicture{false};
};

// Puts a gated picture service into fakes and returns it.
inline GatedPictureFiles *gatePictureLoads(FakeServices &fakes) {
    auto gated = std::make_unique<GatedPictureFiles>();
    GatedPictureFiles *raw = gated.get();
    fakes.services.setPictureFiles(std::move(gated));
    return raw;
}

// Answers the next page choice dialog once it is on screen: answer gets the dialog and its
// page list, and closes it as a user would. The dialog runs modal, so the answer comes from
// the event loop.
class PageChoiceAnswer : public QObject {
public:
    using Answer = std::function<void(dialogs::PageChoiceDialog &, QListView &)>;
    explicit PageChoiceAnswer(Answer answer) : m_answer(std::move(answer)) {
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto *dialog =
                qobject_cast<dialogs::PageChoiceDialog *>(QApplication::activeModalWidget());
            auto *pages = dialog ? dialog->findChild<QListView *>() : nullptr;
            if (pages == nullptr || !dialog->isVisible()) {
                return;
            }
            m_poll.stop();
            m_title = dialog->windowTitle();
            m_pageCount = pages->model()->rowCount();
            m_answered = true;
            m_answer(*dialog, *pages);
        });
        m_poll.start();
    }
    bool answered() const { return m_answered; }
    QString title() const { return m_title; }
    int pageCount() const { return m_pageCount; }

private:
    Answer m_answer;
    QTimer m_poll;
    bool m_answered = false;
    QString m_title;
    int m_pageCount = 0;
};

} // namespace testing
