// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/MainWindow.h"

#include "dialogs/CalibrationDialog.h"
#include "dialogs/DisplayFormatDialog.h"
#include "dialogs/LoupeWindow.h"
#include "dialogs/PointListWindow.h"
#include "main_window/ExtractionOverlay.h"
#include "main_window/MainToolbar.h"
#include "main_window/PictureSources.h"
#include "main_window/PictureSurface.h"
#include "main_window/StatusPanels.h"
#include "main_window/ViewportFrame.h"
#include "main_window/WorkRecovery.h"
#include "model/Workspace.h"
#include "picture/Twips.h"
#include "platform/LazyIcon.h"
#include "platform/ProgramFacts.h"
#include "platform/SingleInstance.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace mainwindow {

namespace {

// Sizes of the first showing, in twips; the viewport layout takes over from there.
constexpr double kClientWidth = 7500;
constexpr double kClientHeight = 5295;
constexpr double kStatusBarHeight = 450;
constexpr int kInitialScrollMaximum = 32767;

QIcon programIcon() {
    return platform::iconFromFiles(
        {QStringLiteral(":/icons/quorvane-16.png"), QStringLiteral(":/icons/quorvane.png"),
         QStringLiteral(":/icons/quorvane-48.png"), QStringLiteral(":/icons/quorvane-256.png")});
}

QScrollBar *makeScrollBar(Qt::Orientation orientation, const QString &name, QWidget *parent) {
    auto *bar = new QScrollBar(orientation, parent);
    bar->setObjectName(name);
    bar->setRange(0, kInitialScrollMaximum);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // The bars stand in the window's tab order between the container and the picture; Qt's
    // scroll bars take no focus of their own, which would leave them out of it and out of
    // reach of the arrow keys.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

} // namespace

MainWindow::MainWindow(model::Workspace &workspace, platform::Services &services)
    : QMainWindow(nullptr), m_workspace(workspace), m_services(services) {
    buildControls();
    connectCommands();
}

// The display-format window has no Qt parent; every other tool window goes with this one.
MainWindow::~MainWindow() {
    delete m_displayFormat.data();
}

MainWindow *MainWindow::start(model::Workspace &workspace, platform::Services &services,
                              const StartFacts &facts) {
    // The picture named on the command line decodes while the window is built.
    std::unique_ptr<PendingPictureLoad> early =
        PictureSources::startEarly(services, facts.commandLine);
    // Deleted by its own exitProgram (deleteLater).
    auto *window = new MainWindow(workspace, services);
    window->startUp(facts, std::move(early));
    return window;
}

void MainWindow::buildControls() {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(platform::applicationTitle());

    m_menus = MainMenus::build(menuBar(), this);
    menuBar()->setAccessibleName(QStringLiteral("メニューバー"));

    // The client area holds the bars and the viewport; they are placed by hand as the layout
    // routine says, not by a Qt layout.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    m_toolBar = new MainToolbar(m_menus, m_client);

    m_viewportFrame = new ViewportFrame(m_client);
    m_viewportFrame->setObjectName(QStringLiteral("viewportFrame"));
    m_viewportFrame->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    m_viewportFrame->setBackgroundRole(QPalette::Button);
    m_viewportFrame->setAutoFillBackground(true);
    m_viewportFrame->setFocusPolicy(Qt::TabFocus);
    m_viewportFrame->setAccessibleName(QStringLiteral("グラフの画像の枠"));
    // The picture surface moves inside this inner area, so a scrolled picture never covers the
    // frame.
    m_viewport = new QWidget(m_viewportFrame);
    m_viewport->setObjectName(QStringLiteral("pictureViewport"));
    m_viewport->installEventFilter(this);
    auto *frameLayout = new QGridLayout(m_viewportFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(m_viewport);
    m_viewportFrame->setGeometry(picture::twipsRect(-120, 420, 7215, 3975));

    m_surface = new PictureSurface(m_viewport);
    m_surface->installEventFilter(this);
    m_viewportFrame->showFocusOf(*m_surface);
    m_surface->setGeometry(picture::twipsRect(120, 120, 6975, 3735));
    m_extractionOverlay = new ExtractionOverlay(*m_surface);

    m_verticalBar = makeScrollBar(Qt::Vertical, QStringLiteral("verticalScrollBar"), m_client);
    m_verticalBar->setAccessibleName(QStringLiteral("縦スクロールバー"));
    m_verticalBar->setGeometry(picture::twipsRect(7260, 420, ScrollBarTwips, 4155));
    m_horizontalBar =
        makeScrollBar(Qt::Horizontal, QStringLiteral("horizontalScrollBar"), m_client);
    m_horizontalBar->setAccessibleName(QStringLiteral("横スクロールバー"));
    m_horizontalBar->setGeometry(picture::twipsRect(0, 4560, 7215, ScrollBarTwips));
    m_horizontalBar->hide();

    m_statusBar = new StatusPanels(m_client);
    m_statusBar->setFixedHeight(picture::twipsToPixels(kStatusBarHeight));

    QWidget::setTabOrder(m_statusBar, m_viewportFrame);
    QWidget::setTabOrder(m_viewportFrame, m_verticalBar);
    QWidget::setTabOrder(m_verticalBar, m_horizontalBar);
    QWidget::setTabOrder(m_horizontalBar, m_surface);
    QWidget::setTabOrder(m_surface, m_toolBar);

    // After a new picture the crosshair waits off the picture for the pointer, rather than
    // marking a place on the old one.
    m_sources = std::make_unique<PictureSources>(*this, *m_surface, *m_statusBar, m_services);
    connect(m_sources.get(), &PictureSources::pictureShown, this, [this] {
        m_surface->placeCrosshair(QPoint(-1, -1));
        layoutViewport();
    });

    // Client area 7500 x 5295 twips, the window centred on its screen.
    const QSize client = picture::twipsToPixels(kClientWidth, kClientHeight);
    const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    resize(client.width(), client.height() + menuHeight);
    m_client->resize(client);
    dockBars();
    centreOnScreen();
}

void MainWindow::centreOnScreen() {
    // The frame is known only once the window is shown; before that this centres the inner
    // window, afterwards the whole frame.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(pos() + screen->availableGeometry().center() - frameGeometry().center());
    }
}

void MainWindow::connectCommands() {
    const auto route = [this](QAction *action, void (MainWindow::*command)()) {
        connect(action, &QAction::triggered, this, command);
    };
    route(m_menus.openAction, &MainWindow::openPicture);
    route(m_menus.closeAction, &MainWindow::closePicture);
    route(m_menus.openProjectAction, &MainWindow::openProject);
    route(m_menus.saveProjectAction, &MainWindow::saveProject);
    route(m_menus.calibrationFromProjectAction, &MainWindow::loadCalibrationFromProject);
    route(m_menus.savePointListAction, &MainWindow::savePointList);
    route(m_menus.exitAction, &MainWindow::quitProgram);
    route(m_menus.pasteAction, &MainWindow::pastePicture);
    route(m_menus.pointListAction, &MainWindow::showPointList);
    route(m_menus.seriesExtractionAction, &MainWindow::showSeriesExtraction);
    route(m_menus.calibrationAction, &MainWindow::showCalibration);
    route(m_menus.displayFormatAction, &MainWindow::showDisplayFormat);
    route(m_menus.lineColourAction, &MainWindow::pickLineColour);
    route(m_menus.helpContentsAction, &MainWindow::showHelpContents);
    route(m_menus.aboutAction, &MainWindow::showAbout);
    connect(m_menus.crosshairAction, &QAction::toggled, this, &MainWindow::toggleCrosshair);

    const auto newReadoutCause = [this] { m_readoutFailureShown = false; };
    connect(&m_workspace, &model::Workspace::calibrationChanged, this, newReadoutCause);
    connect(&m_workspace, &model::Workspace::liveFormatChanged, this, newReadoutCause);

    connect(m_sources.get(), &PictureSources::projectRequested, this, &MainWindow::openProjectFile);
    connect(m_sources.get(), &PictureSources::pictureChanged, &m_workspace,
            &model::Workspace::notePictureChanged);

    connect(m_statusBar, &StatusPanels::panelClicked, this, &MainWindow::clickStatusPanel);
    connect(m_horizontalBar, &QScrollBar::valueChanged, this, &MainWindow::scrollHorizontally);
    connect(m_verticalBar, &QScrollBar::valueChanged, this, &MainWindow::scrollVertically);

    connect(m_surface, &PictureSurface::mouseMoved, this,
            [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF twips) {
                dragExtractionArea(buttons, twips);
                updateReadout(twips);
            });
    connect(m_surface, &PictureSurface::mousePressed, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF twips) {
                if (button == Qt::LeftButton && modifiers.testFlag(Qt::ShiftModifier)) {
                    snapAndPress(twips);
                    return;
                }
                pressOnPicture(button, twips);
            });
    connect(m_surface, &PictureSurface::dragOver, this,
            [this](QDragMoveEvent *event) { m_sources->dragOver(event); });
    connect(m_surface, &PictureSurface::dropped, this,
            [this](QDropEvent *event) { m_sources->drop(event); });
    connectView();
}

void MainWindow::startUp(const StartFacts &facts, std::unique_ptr<PendingPictureLoad> early) {
    m_singleInstance = std::make_unique<platform::SingleInstance>(facts.instanceLockName);
    // Whether this copy holds the lock, and so the one recovery file named after it.
    bool holdsLock = true;
    if (m_singleInstance->anotherInstanceRunning()) {
        using Handover = platform::SingleInstance::Handover;
        const Handover handover =
            m_singleInstance->handOver(facts.commandLine, facts.handoverMilliseconds);
        if (handover == Handover::Accepted || handover == Handover::NoPicture) {
            // The running copy loads this copy's picture; this one shows briefly and ends.
            show();
            exitProgram();
            return;
        }
        holdsLock = handover == Handover::BecameRunningCopy;
        if (handover == Handover::Failed) {
            // A picture nobody took is opened here rather than lost.
            qWarning().noquote() << QStringLiteral(
                "quorvane: the running copy did not take the picture; "
                "opening it in this copy");
        }
    }
    connect(m_singleInstance.get(), &platform::SingleInstance::pictureRequested, this,
            [this](const QString &path) {
                m_sources->takeCommandLine(path);
                if (isMinimized()) {
                    showNormal();
                }
                raise();
                activateWindow();
            });
    // The load started before the window was built and ends off the GUI thread; a second
    // copy that handed its picture over has dropped it above.
    if (early) {
        m_sources->adopt(std::move(early));
    } else {
        m_sources->takeCommandLine(facts.commandLine);
    }
    show();
    centreOnScreen();
    if (!facts.recoveryFolder.isEmpty()) {
        startRecovery(facts.recoveryFolder, facts.instanceLockName,
                      holdsLock && m_singleInstance->ruleInForce());
    }
    // The window icon and the colour panel's picture are decoded once the window is on its
    // way to the screen: reading the first PNG loads the image plugins, which would otherwise
    // delay the first showing.
    QTimer::singleShot(0, this, [this] {
        setWindowIcon(programIcon());
        m_statusBar->showPictures();
    });
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!m_exiting && !mayQuit()) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_exiting && m_recovery) {
        m_recovery->endNormally();
    }
    exitProgram();
}

void MainWindow::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // Minimising and restoring change no size Qt reports, yet the layout must see them.
    if (event->type() == QEvent::WindowStateChange) {
        layoutViewport();
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_client && event->type() == QEvent::Resize) {
        dockBars();
        layoutViewport();
    }
    if ((watched == m_viewport || watched == m_surface) && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        return turnWheel(wheel,
                         static_cast<QWidget *>(watched)->mapTo(m_viewport, wheel->position()));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dockBars() {
    const int width = m_client->width();
    m_toolBar->setGeometry(0, 0, width, m_toolBar->height());
    m_statusBar->setGeometry(0, m_client->height() - m_statusBar->height(), width,
                             m_statusBar->height());
}

} // namespace mainwindow
