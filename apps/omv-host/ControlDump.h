#pragma once
// The state of a screen's controls as JSON, for scripted checks of a screen against its
// definition and for support:
//   {"screen": {"name", "class", "caption", "active"} or null, "focusedControl": name or null,
//    "controls": [{"name", "class", "parent", "caption" | "text" (+ "editText", "editMask",
//                  "itemIndex"), "geometry": {"x","y","width","height"} (relative to the parent),
//                  "enabled" (own flag), "enabledInEffect", "visible" (own flag),
//                  "visibleInEffect", "checked" (buttons that check), "tag", "focused"}...],
//    "tabOrder": [names of the controls Tab visits, in order, from the screen's first]}
// A control is every child widget that is a VCL control or carries a name of its own (Qt's
// internal "qt_" parts are left out), parents before children.
#include <QJsonObject>
#include <QString>

class OutputPathRule;
class QWidget;

class ControlDump
{
public:
    // The dump of screen; a null screen gives {"screen": null, "controls": [], "tabOrder": []}.
    static QJsonObject capture(const QWidget *screen);
    // The names Tab visits on screen, in order.
    static QStringList tabOrder(const QWidget *screen);
    // Writes capture(screen) to file, indented, through the output rule; returns an error in
    // Portuguese, or empty.
    static QString write(const QWidget *screen, const QString &file, const OutputPathRule &rule);
};
