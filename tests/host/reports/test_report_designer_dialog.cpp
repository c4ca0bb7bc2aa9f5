// The designer dialog's parameter event: what the handler receives, and that its failures reach
// the engine instead of the application's default handler.
#include "support/MessageRecorder.h"

#include <reports/TReportDesignerDialog.h>
#include <vcl/Exceptions.h>
#include <vcl/TMainForm.h> // TApplication.h needs it complete
#include <vcl/TParams.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Calls the event as the engine does and checks both directions: what goes into the handler, and
// what it changes on the way back.
TEST(ReportDesignerDialog, HandlerGetsTheDialogTheCollectionAndTheEnginesFlag)
{
    TReportDesignerDialog dialog;
    TParams params;
    params.CreateParam(ftString, u"P_CDFILIAL"_s, ptInput);

    TObject *sender = nullptr;
    TParams *received = nullptr;
    bool flagSeen = false;
    // The handler keeps the addresses it is given, so the checks can tell the caller's own
    // collection from a copy. It notes the flag before changing it.
    dialog.BeforeGetQueryParams = [&](TObject *s, TParams &p, bool &flag) {
        sender = s;
        received = &p;
        flagSeen = flag;
        p.ParamByName(u"P_CDFILIAL"_s)->SetText(u"0001"_s);
        flag = false;
    };

    bool flag = true;
    dialog.DoBeforeGetQueryParams(params, flag);

    EXPECT_EQ(sender, &dialog);
    EXPECT_EQ(received, &params);
    EXPECT_TRUE(flagSeen);
    EXPECT_FALSE(flag) << "the Boolean must travel by reference";
    EXPECT_EQ(params.ParamByName(u"P_CDFILIAL"_s)->AsString(), u"0001"_s);
}

// With no handler assigned the call must be harmless: the flag stays true and the parameter,
// created without a value, stays null.
TEST(ReportDesignerDialog, WithoutHandlerChangesNothing)
{
    TReportDesignerDialog dialog;
    TParams params;
    params.CreateParam(ftString, u"P_ORDEM"_s, ptInput);
    bool flag = true;
    EXPECT_NO_THROW(dialog.DoBeforeGetQueryParams(params, flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(params.ParamByName(u"P_ORDEM"_s)->IsNull());
}

// An exception from the handler must leave DoBeforeGetQueryParams, and no message may be recorded
// on the way.
TEST(ReportDesignerDialog, HandlerFailureReachesTheCallerAndIsNotShown)
{
    MessageRecorder recorder;
    TReportDesignerDialog dialog;
    TParams params;
    dialog.BeforeGetQueryParams = [](TObject *, TParams &p, bool &) {
        p.ParamByName(u"P_NAO_DECLARADO"_s); // raises EDatabaseError
    };
    bool flag = false;
    EXPECT_THROW(dialog.DoBeforeGetQueryParams(params, flag), EDatabaseError);
    EXPECT_TRUE(recorder.messages.empty());

    // Abort() raises EAbort, the VCL's silent exception; it has to reach the caller too, not be
    // swallowed.
    dialog.BeforeGetQueryParams = [](TObject *, TParams &, bool &) { Abort(); };
    EXPECT_THROW(dialog.DoBeforeGetQueryParams(params, flag), EAbort);
}
