// frmMain's pointer handling on the picture: the readout and crosshair on every move, where
// clicks go, and the crosshair's switch and colour.
#include "dialogs/frmText.h"
#include "dialogs/frmXYformat.h"
#include "dialogs/frmXYset.h"
#include "main_window/CrosshairLine.h"
#include "main_window/PictureSurface.h"
#include "main_window/StatusPanels.h"
#include "main_window/frmMain.h"
#include "model/CoordinateState.h"
#include "model/Readout.h"
#include "platform/ColorDialog.h"
#include "platform/MessageBox.h"
#include "platform/Services.h"
#include "platform/Twips.h"

#include <QAction>
#include <QMenu>

void frmMain::Picture2_MouseMove(int, int, float x, float y) {
    const frmXYformat &format = frmXYformat::instance().get();
    const mdlset::ReadoutOutcome outcome =
        mdlset::Readout(x, y, format.xPattern(), format.yPattern());
    // A failed readout returns before the panel and the lines are touched, so both keep what they
    // showed for the last good position.
    if (!outcome.ok) {
        platform::showMessage(mdlset::readoutErrorText(), platform::MsgIcon::Critical,
                              mdlset::readoutErrorTitle());
        return;
    }
    sbStatusBar->setPanelText(2, outcome.statusLine);
    if (m_menus.mnuViewLineOn->isChecked()) {
        // The lines cross over: Line1 follows y and Line2 follows x, each placed by its one
        // coordinate. With 15 twips to a pixel, y = 1500 puts Line1 at 100.
        Line1->placeAt(platform::twipsToPixels(y));
        Line2->placeAt(platform::twipsToPixels(x));
    }
}

// The three checks are independent, so with both windows visible one left click goes to frmXYset
// first and then also to frmText.
void frmMain::Picture2_MouseDown(int button, int, float x, float y) {
    constexpr int left = 1;
    constexpr int right = 2;
    if (button == left && frmXYset::instance().isVisible()) {
        frmXYset::instance().get().receivePicturePosition(x, y);
    }
    if (button == left && frmText::instance().isVisible()) {
        // The appended texts come from the shared coordinate state, not from this click's x and y.
        const mdlset::CoordinateState &state = mdlset::coordinateState();
        frmText::instance().get().appendPoint(state.XValueText, state.YValueText);
    }
    if (button == right && frmXYset::instance().isVisible()) {
        // popup wants screen coordinates, so the twips become a point on Picture2 and are then
        // mapped to the screen.
        m_menus.mnusetting->popup(Picture2->mapToGlobal(platform::twipsPoint(x, y)));
    }
}

void frmMain::PickLineColor() {
    const std::optional<std::uint32_t> chosen =
        platform::services().colorDialog().pickColor(LineColor, platform::kColorInitialGiven);
    // A cancelled dialog leaves the lines as they were.
    if (!chosen) {
        return;
    }
    LineColor = *chosen;
    const QColor color = platform::colorFromRgbValue(LineColor);
    Line1->setColor(color);
    Line2->setColor(color);
}

// The new state is the opposite of the check mark, which is read before it is changed.
// Picture2_MouseMove places the lines only while it is set, so lines switched on again stand at
// their old place until the next move.
void frmMain::mnuViewLineOn_Click() {
    const bool on = !m_menus.mnuViewLineOn->isChecked();
    Line1->setVisible(on);
    Line2->setVisible(on);
    m_menus.mnuViewLineOn->setChecked(on);
}
