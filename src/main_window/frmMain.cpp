/*
 * Builds the program's main window and keeps its parts in step. Construction runs in a fixed
 * order: the controls are created, the signals are connected, and then loading takes the command
 * line and shows the window. Every size change goes through Form_Resize, which measures the
 * widgets in twips, has computeViewportLayout decide the placement and applies the result in
 * pixels. The scroll bars count in twips too, and their changes move the picture inside its frame.
 * Menu, toolbar and status-bar events end in the same handlers, which mostly pass on to the
 * picture sources or a dialog. Form_Unload ends it all through a deferred delete.
 */
#include "main_window/frmMain.h"

#include "dialogs/HelpContents.h"
#include "dialogs/PointListSave.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmText.h"
#include "dialogs/frmXYformat.h"
#include "dialogs/frmXYset.h"
#include "main_window/CrosshairLine.h"
#include "main_window/MainToolbar.h"
#include "main_window/PictureSources.h"
#include "main_window/PictureSurface.h"
#include "main_window/StatusPanels.h"
#include "main_window/ViewportLayout.h"
#include "model/CoordinateState.h"
#include "model/SettingSlots.h"
#include "platform/FormInstance.h"
#include "platform/ProgramFacts.h"
#include "platform/SingleInstance.h"
#include "platform/Twips.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>

using namespace mainwindow;

namespace {

// Sizes of the first showing, in twips; the viewport layout takes over from there.
constexpr double kClientWidth = 7500;
constexpr double kClientHeight = 5295;
constexpr double kStatusBarHeight = 450;
constexpr double kScrollBarThickness = 255;
// Holds only until the first successful layout, which gives each bar its real maximum.
constexpr int kInitialScrollMaximum = 32767;

// A QPointer turns null by itself when the window is destroyed, so instance() needs no reset.
// Between Form_Unload and the deferred delete it still returns the window.
QPointer<frmMain> &instanceSlot() {
    static QPointer<frmMain> window;
    return window;
}

QIcon programIcon() {
    QIcon icon;
    for (const char16_t *name : {u":/icons/quorvane-16.png", u":/icons/quorvane.png",
                                 u":/icons/quorvane-48.png", u":/icons/quorvane-256.png"}) {
        icon.addFile(QString::fromUtf16(name));
    }
    return icon;
}

// The bars are created before connectCommands runs, so setting them up here moves no picture.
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

// Sets a widget's geometry from a rectangle in twips. A negative size can arrive: with a client
// height of 1050, a status bar of 450 and a toolbar of 630, the layout is not refused (600 - 450 >
// 0), yet the container height comes to -30, and the container keeps its former geometry.
void place(QWidget *widget, const TwipsRect &r) {
    // A size the window system would refuse is skipped and the rest of the layout goes on.
    if (r.width < 0 || r.height < 0) {
        return;
    }
    widget->setGeometry(platform::twipsRect(r.left, r.top, r.width, r.height));
}

// Qt measures in pixels and computeViewportLayout in twips, so sizes are converted on the way in
// here and on the way out in place().
double widthTwips(const QWidget *w) {
    return platform::pixelsToTwips(w->width());
}
double heightTwips(const QWidget *w) {
    return platform::pixelsToTwips(w->height());
}

// show() does nothing for a window already open, so raising and activating are what bring it back
// to the front when the command is chosen again.
void showOwnedModeless(QWidget &window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

// The window registers itself before anything is built, so code called during initialising and
// loading can already find it. The assertion guards the rule of one main window in debug builds
// only.
frmMain::frmMain(const StartFacts &facts) : QMainWindow(nullptr) {
    Q_ASSERT(instanceSlot().isNull());
    instanceSlot() = this;
    platform::setMainWindow(this);
    Form_Initialize();
    Form_Load(facts);
}

// Defined here because the header only forward-declares the classes held by unique_ptr. Those
// members go before the base class deletes the child widgets, so m_sources, which was given
// Picture2, is gone before the picture is.
frmMain::~frmMain() {
    if (platform::mainWindow() == this) {
        platform::setMainWindow(nullptr);
    }
}

frmMain *frmMain::start(const StartFacts &facts) {
    // Deleted by its own unload (deleteLater), like every other window of the program.
    return new frmMain(facts);
}

frmMain *frmMain::instance() {
    return instanceSlot().data();
}

// The controls must exist before connectCommands, which uses their pointers.
void frmMain::Form_Initialize() {
    mdlset::onMainWindowCreated();
    buildControls();
    connectCommands();
}

void frmMain::buildControls() {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::applicationTitle());
    setWindowIcon(programIcon());

    m_menus = MainMenus::build(menuBar(), this);
    menuBar()->setAccessibleName(QStringLiteral("メニューバー"));

    // The client area holds the bars and the viewport; they are placed by hand as the layout
    // routine says, not by a Qt layout.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("frmMain_client"));
    setCentralWidget(m_client);
    // The client area is a plain QWidget, so its resize events are caught by a filter instead of a
    // subclass.
    m_client->installEventFilter(this);

    tbToolBar = new MainToolbar(m_client);

    Picture1 = new QFrame(m_client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    Picture1->setBackgroundRole(QPalette::Button);
    Picture1->setAutoFillBackground(true);
    Picture1->setFocusPolicy(Qt::TabFocus);
    Picture1->setAccessibleName(QStringLiteral("グラフの画像の枠"));
    // Picture2 moves inside this inner area, so a scrolled picture never covers the frame.
    auto *viewport = new QWidget(Picture1);
    viewport->setObjectName(QStringLiteral("Picture1_viewport"));
    auto *frameLayout = new QGridLayout(Picture1);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(viewport);
    // This and the other fixed positions below are only starting values; Form_Resize and dockBars
    // replace them.
    Picture1->setGeometry(platform::twipsRect(-120, 420, 7215, 3975));

    Picture2 = new PictureSurface(viewport);
    Picture2->setGeometry(platform::twipsRect(120, 120, 6975, 3735));
    // Both lines are children of Picture2 and so scroll along with it.
    Line1 = new CrosshairLine(Qt::Horizontal, Picture2);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setAccessibleName(QStringLiteral("横のクロスライン"));
    Line1->placeAt(0);
    Line2 = new CrosshairLine(Qt::Vertical, Picture2);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setAccessibleName(QStringLiteral("縦のクロスライン"));
    Line2->placeAt(0);

    VScroll1 = makeScrollBar(Qt::Vertical, QStringLiteral("VScroll1"), m_client);
    VScroll1->setAccessibleName(QStringLiteral("縦スクロールバー"));
    VScroll1->setGeometry(platform::twipsRect(7260, 420, kScrollBarThickness, 4155));
    HScroll1 = makeScrollBar(Qt::Horizontal, QStringLiteral("HScroll1"), m_client);
    HScroll1->setAccessibleName(QStringLiteral("横スクロールバー"));
    HScroll1->setGeometry(platform::twipsRect(0, 4560, 7215, kScrollBarThickness));
    HScroll1->hide();

    sbStatusBar = new StatusPanels(m_client);
    sbStatusBar->setFixedHeight(platform::twipsToPixels(kStatusBarHeight));

    // Each call puts its second widget straight after its first, so the calls must form a chain in
    // this order.
    QWidget::setTabOrder(sbStatusBar, Picture1);
    QWidget::setTabOrder(Picture1, VScroll1);
    QWidget::setTabOrder(VScroll1, HScroll1);
    QWidget::setTabOrder(HScroll1, Picture2);
    QWidget::setTabOrder(Picture2, tbToolBar);

    // The callback lets the picture sources ask for a new layout, since a picture of another size
    // changes the bars and their ranges.
    m_sources = std::make_unique<PictureSources>(*Picture2, [this] { Form_Resize(); });

    // Client area 7500 x 5295 twips, the window centred on its screen.
    const QSize client = platform::twipsToPixels(kClientWidth, kClientHeight);
    // The window's size includes a menu bar drawn inside it, so its height is added to keep the
    // client area at the wanted size. A native menu bar lies outside the window and adds nothing.
    const int menuHeight = menuBar()->isNativeMenuBar() ? 0 : menuBar()->sizeHint().height();
    resize(client.width(), client.height() + menuHeight);
    m_client->resize(client);
    // A hidden widget gets its resize event only when it is shown, so the bars are docked by hand
    // here.
    dockBars();
    centreOnScreen();
}

void frmMain::centreOnScreen() {
    // The frame is known only once the window is shown; before that this centres the inner
    // window, afterwards the whole frame.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Shifts the window by the distance between the two centres: with the screen centre at
        // (960, 540), the frame centre at (400, 300) and the window at (100, 100), it moves to
        // (660, 340).
        move(pos() + screen->availableGeometry().center() - frameGeometry().center());
    }
}

void frmMain::connectCommands() {
    // The handlers take no argument, so the checked flag of triggered is dropped.
    const auto route = [this](QAction *action, void (frmMain::*handler)()) {
        connect(action, &QAction::triggered, this, handler);
    };
    route(m_menus.mnuFileOpen, &frmMain::mnuFileOpen_Click);
    route(m_menus.mnuFileClose, &frmMain::mnuFileClose_Click);
    route(m_menus.mnuFileSavek, &frmMain::mnuFileSavek_Click);
    route(m_menus.mnuFileExit, &frmMain::mnuFileExit_Click);
    route(m_menus.mnuEditPaste, &frmMain::mnuEditPaste_Click);
    route(m_menus.mnuPointXY, &frmMain::mnuPointXY_Click);
    route(m_menus.mnusetXY, &frmMain::mnusetXY_Click);
    route(m_menus.mnuXYformat, &frmMain::mnuXYformat_Click);
    route(m_menus.mnuColor, &frmMain::mnuColor_Click);
    route(m_menus.mnuHelpContents, &frmMain::mnuHelpContents_Click);
    route(m_menus.mnuHelpAbout, &frmMain::mnuHelpAbout_Click);
    // Qt flips a checkable item's mark before it reports the trigger; the handler decides from
    // the mark as the user saw it, so the flip is taken back first.
    connect(m_menus.mnuViewLineOn, &QAction::triggered, this, [this](bool flipped) {
        m_menus.mnuViewLineOn->setChecked(!flipped);
        mnuViewLineOn_Click();
    });

    connect(tbToolBar, &MainToolbar::buttonClick, this, &frmMain::tbToolBar_ButtonClick);
    connect(sbStatusBar, &StatusPanels::panelClick, this, &frmMain::sbStatusBar_PanelClick);
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmMain::HScroll1_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmMain::VScroll1_Change);

    connect(Picture2, &PictureSurface::mouseMoved, this, &frmMain::Picture2_MouseMove);
    connect(Picture2, &PictureSurface::mousePressed, this, &frmMain::Picture2_MouseDown);
    connect(Picture2, &PictureSurface::dragOver, this,
            [this](QDragMoveEvent *event) { m_sources->dragOver(event); });
    connect(Picture2, &PictureSurface::dropped, this,
            [this](QDropEvent *event) { m_sources->drop(event); });
}

void frmMain::Form_Load(const StartFacts &facts) {
    m_sources->takeCommandLine(facts.commandLine);
    mdlset::CoordinateState &state = mdlset::coordinateState();
    state.XSlope = 1;
    state.YSlope = 1;
    show();
    centreOnScreen();
    // The readout takes its number patterns from the format dialog's labels, so the dialog
    // must exist, hidden, from the start.
    frmXYformat::instance().get();
    mdlset::settingSlots()[100] = QStringLiteral("X,Y\r\n");
    // Held as a member so that it lives as long as the window. The check comes last, so a second
    // copy has already shown its window when it unloads.
    m_singleInstance = std::make_unique<platform::SingleInstance>(facts.instanceLockName);
    if (m_singleInstance->anotherInstanceRunning()) {
        Form_Unload();
    }
}

// Reached from the Exit command, from closing the window and from Form_Load. The flag lets the
// work run only once. Deletion waits for the event loop, so the handler that called this can still
// return through a live object, and start() still returns a valid pointer when the constructor
// itself led here.
void frmMain::Form_Unload() {
    if (m_unloading) {
        return;
    }
    m_unloading = true;
    platform::FormInstanceBase::unloadAll();
    hide();
    deleteLater();
}

void frmMain::closeEvent(QCloseEvent *event) {
    // Accepting only lets Qt hide the window; Form_Unload is what gets it deleted.
    event->accept();
    Form_Unload();
}

void frmMain::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    // Minimising and restoring change no size Qt reports, yet the layout must see them.
    if (event->type() == QEvent::WindowStateChange) {
        Form_Resize();
    }
}

bool frmMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_client && event->type() == QEvent::Resize) {
        // The bars come first, because Form_Resize reads the status bar's position and both bars'
        // heights. The event is then passed on, not swallowed.
        dockBars();
        Form_Resize();
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::dockBars() {
    const int width = m_client->width();
    tbToolBar->setGeometry(0, 0, width, tbToolBar->height());
    sbStatusBar->setGeometry(0, m_client->height() - sbStatusBar->height(), width,
                             sbStatusBar->height());
}

// ---- commands

void frmMain::mnuFileOpen_Click() {
    m_sources->OpenPictureFile();
}

void frmMain::mnuFileClose_Click() {
    m_sources->closePicture();
}

void frmMain::mnuFileSavek_Click() {
    dialogs::savePointList();
}

void frmMain::mnuFileExit_Click() {
    Form_Unload();
}

void frmMain::mnuEditPaste_Click() {
    m_sources->pasteFromClipboard();
}

void frmMain::mnuPointXY_Click() {
    showOwnedModeless(frmText::instance().get());
}

void frmMain::mnusetXY_Click() {
    showOwnedModeless(frmXYset::instance().get());
}

void frmMain::mnuXYformat_Click() {
    frmXYformat::instance().get().showModelessUnowned();
}

void frmMain::mnuColor_Click() {
    PickLineColor();
}

void frmMain::mnuHelpContents_Click() {
    dialogs::showHelpContents(this);
}

void frmMain::mnuHelpAbout_Click() {
    frmAbout::instance().get().showModal();
}

void frmMain::tbToolBar_ButtonClick(const QString &key) {
    if (key == u"Open") {
        mnuFileOpen_Click();
    } else if (key == u"Paste") {
        mnuEditPaste_Click();
    } else if (key == u"PointXY") {
        mnuPointXY_Click();
    } else if (key == u"XYcloss") {
        mnuViewLineOn_Click();
    }
}

// Panels count from 1 as in StatusPanel: 2 is the readout and 3 the colour panel. Clicks on the
// others do nothing.
void frmMain::sbStatusBar_PanelClick(int index) {
    if (index == 2) {
        mnuXYformat_Click();
    } else if (index == 3) {
        mnuColor_Click();
    }
}

// ---- viewport

void frmMain::Form_Resize() {
    if (Picture2 == nullptr) {
        return;
    }
    ViewportInput in;
    in.minimised = isMinimized();
    in.clientWidth = widthTwips(m_client);
    in.clientHeight = heightTwips(m_client);
    in.toolbarHeight = heightTwips(tbToolBar);
    in.statusTop = platform::pixelsToTwips(sbStatusBar->y());
    in.statusHeight = heightTwips(sbStatusBar);
    in.pictureWidth = widthTwips(Picture2);
    in.pictureHeight = heightTwips(Picture2);
    in.containerBorder = platform::pixelsToTwips(Picture1->frameWidth());
    in.vScrollWidth = kScrollBarThickness;
    in.hScrollHeight = kScrollBarThickness;
    const std::optional<ViewportLayout> layout = computeViewportLayout(in);
    // Minimised or too low: everything stays as it was until a later resize or state change.
    if (!layout) {
        return;
    }

    place(Picture1, layout->container);
    // Needed besides resetting the bars: a bar already at 0 reports no change, and the picture
    // starts out away from the corner.
    Picture2->move(0, 0);
    VScroll1->setVisible(layout->vertical.visible);
    HScroll1->setVisible(layout->horizontal.visible);

    const auto applyBar = [](QScrollBar *bar, const ScrollBarLayout &l) {
        place(bar, l.geometry);
        bar->setValue(0);
        // An empty step means it rounded to 0, as for a picture 20 twips long (20 / 50 = 0.4); the
        // bar then keeps its former step.
        if (l.smallStep) {
            bar->setSingleStep(*l.smallStep);
        }
        bar->setMaximum(l.maximum);
    };
    applyBar(HScroll1, layout->horizontal);
    applyBar(VScroll1, layout->vertical);
}

// The value is the hidden part at the left in twips, so the picture moves left by that much; its
// vertical position belongs to the other bar and is kept.
void frmMain::HScroll1_Change(int value) {
    Picture2->move(-platform::twipsToPixels(value), Picture2->y());
}

void frmMain::VScroll1_Change(int value) {
    Picture2->move(Picture2->x(), -platform::twipsToPixels(value));
}
