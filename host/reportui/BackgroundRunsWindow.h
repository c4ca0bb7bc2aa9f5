#pragma once
// The list of background runs: number, report, state (with the rows and pages so far while it
// runs), the file of a finished run or the error of a failed one, and the parameter fingerprint;
// cancel for a waiting or running run, open for a finished one. Follows the queue's changes.
#include "reportui_export.h"

#include <QWidget>

class BackgroundRuns;
class QPushButton;
class QTableWidget;

class OMV_REPORTUI_EXPORT BackgroundRunsWindow : public QWidget
{
    Q_OBJECT
public:
    explicit BackgroundRunsWindow(BackgroundRuns &runs, QWidget *parent = nullptr);

    QTableWidget *table() const { return table_; }
    // The id of the run in the chosen row, or 0.
    int chosenRun() const;
    void cancelChosen();
    void openChosen();

private:
    void refresh();

    BackgroundRuns &runs_;
    QTableWidget *table_;
    QPushButton *cancel_;
    QPushButton *open_;
};
