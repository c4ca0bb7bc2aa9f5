#pragma once
// The state of a report screen's filter controls as saved-option lines "ctl:<name>=<value>":
// every named radio button ("1" checked, "0" not), edit and mask edit (its Text) and date edit
// (empty, a date "yyyy-MM-dd", or "@" and a relative date such as "@início do mês") inside the
// area. Restoring sets each control found by name, except those with Tag 99, which keep what the
// screen gave them. Radios are checked without running their click handlers (the screen's
// handlers would recompute enabled states from lists the restore has not brought back yet);
// edits take their text as code sets it, so their change handlers run as for any code change.
// Controls in leftOut are neither captured nor restored: they describe state that the options
// do not keep, and a restored value would contradict it.
#include "reportbase_export.h"

#include <QDate>
#include <QList>
#include <QStringList>

class QWidget;

namespace FilterControlsState {

constexpr QStringView Prefix = u"ctl:";

// relativeDates keeps every filled date relative to today (RelativeDate::nearest).
OMV_REPORTBASE_EXPORT QStringList capture(const QWidget &area, bool relativeDates, QDate today,
                                          const QList<const QWidget *> &leftOut = {});
// Lines that do not start with Prefix are ignored. Returns the names of controls that had a
// value they could not take (a date that is no date), for the caller to report.
OMV_REPORTBASE_EXPORT QStringList restore(QWidget &area, const QStringList &lines, QDate today,
                                          const QList<const QWidget *> &leftOut = {});

} // namespace FilterControlsState
