#pragma once
// The real screen with a reports dir of the test's own holding the demo definitions, and valid
// filters: the fixture of the tests of the report actions.
#include "support/MessageRecorder.h"
#include "support/ScreenFixture.h"

#include <components/TDateEditPlus.h>
#include <reportbase/ReportActions.h>
#include <reportbase/ReportHostSettings.h>
#include <reports/ReportStore.h>
#include <vcl/TComboBox.h>
#include <vcl/TEdit.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class ReportScreenFixture : public ScreenFixture
{
protected:
    void SetUp() override
    {
        using namespace Qt::StringLiterals;
        ScreenFixture::SetUp();
        // A reports dir of the test's own, holding the demo definitions.
        QDir(reports.path()).mkpath(u"Omv072"_s);
        const QDir demo(qEnvironmentVariable("OMV_SOURCE_DIR") + u"/demo/reports/Omv072"_s);
        for (const QString &name : demo.entryList({u"*.json"_s}))
            QFile::copy(demo.filePath(name), reports.filePath(u"Omv072/"_s + name));
        Environment::current().setValue(ReportsDirKey, reports.path());
        screen->reportActions()->listReports();

        screen->edtCdFilial->SetText(u"0001"_s);
        screen->rbtLiquidacao->SetChecked(true);
        screen->medProdIni->SetText(u"101001"_s);
        screen->medProdFinal->SetText(u"903012"_s);
        screen->depDe->SetText(u"01/01/2022"_s);
        screen->depAte->SetText(u"31/12/2026"_s);
    }
    void TearDown() override
    {
        Environment::current().setValue(ReportsDirKey, QString());
        ScreenFixture::TearDown();
    }

    void choose(const QString &title)
    {
        const int index = screen->cbbReportNames->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        screen->cbbReportNames->setCurrentIndex(index);
    }

    QTemporaryDir reports;
    QTemporaryDir out;
    MessageRecorder recorder;
};

