// The server link as the screen definition declares it: the connection's settings, and the field
// objects of both client datasets in order with their types, sizes, labels, visibility and
// origins (what the delivery-location picker shows by).
#include <data/MovPedServerLink.h>

#include <components/TNetConnection.h>
#include <vcl/TClientDataSet.h>
#include <vcl/TDataSource.h>
#include <vcl/TStringField.h>

#include <QObject>
#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// One expected field object. The texts are compared as UTF-8, which matters for labels such as
// "Código".
struct DeclaredField
{
    const char *object;
    const char *name;
    TFieldType type;
    // 0 means the size is not checked, as for the float field.
    int size;
    const char *label; // as shown: the field name when none is set
    bool visible;
    const char *origin;
};

// Compares by position, so a field that is declared correctly but in another place fails too.
void expectFields(TClientDataSet *dataSet, const std::vector<DeclaredField> &expected)
{
    // A different count ends this helper before the loop, which keeps expected.at() in range. It
    // does not end the calling test, which goes on to its next check.
    ASSERT_EQ(dataSet->FieldCount(), int(expected.size())) << dataSet->objectName().toStdString();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField *field = dataSet->Fields(i);
        const DeclaredField &row = expected.at(size_t(i));
        EXPECT_EQ(field->objectName().toStdString(), row.object);
        // The dataset is the Qt parent, so the field objects are deleted along with it.
        EXPECT_EQ(field->parent(), dataSet) << row.object;
        EXPECT_EQ(field->FieldName().toStdString(), row.name);
        EXPECT_EQ(field->DataType(), row.type) << row.object;
        if (row.size > 0) {
            EXPECT_EQ(field->Size(), row.size) << row.object;
        }
        EXPECT_EQ(field->DisplayLabel().toStdString(), row.label);
        EXPECT_EQ(field->Visible(), row.visible) << row.object;
        EXPECT_EQ(field->Origin().toStdString(), row.origin);
    }
}

// Needs no server and no settings: it only builds the link and reads what the constructor left,
// with the connection and both datasets still closed.
TEST(ServerLinkDefinition, ConnectionDatasetsAndFieldsAsDeclared)
{
    QObject owner;
    const MovPedServerLink link(&owner);
    EXPECT_EQ(link.netMovePed->objectName().toStdString(), "netMovePed");
    EXPECT_EQ(link.netMovePed->parent(), &owner);
    EXPECT_EQ(link.netMovePed->ServerName().toStdString(), "Omv07230.rdmMovPed");
    // With this off, a failed connect leaves Connected() false and its text in LastConnectError()
    // instead of throwing, so the screen can still open.
    EXPECT_FALSE(link.netMovePed->ThrowException());
    EXPECT_FALSE(link.netMovePed->Connected());
    // Checks only that a handler is set, not what it does.
    EXPECT_TRUE(link.netMovePed->BeforeConnect);
    EXPECT_EQ(link.dtsLocalEntrega__->objectName().toStdString(), "dtsLocalEntrega__");
    EXPECT_EQ(link.dtsLocalEntrega__->DataSet(), link.cdsLocalEntrega);
    EXPECT_FALSE(link.cdsParamFilial->Active());
    EXPECT_FALSE(link.cdsLocalEntrega->Active());

    // No label is set on these two fields, so the expected label repeats the field name.
    expectFields(link.cdsParamFilial,
                 {{"cdsParamFilialCDFILIAL", "CDFILIAL", ftString, 4, "CDFILIAL", true,
                   "DBMORVANE.PARAMFILIAL.CDFILIAL"},
                  {"cdsParamFilialIDBLPRCOMEST", "IDBLPRCOMEST", ftString, 1, "IDBLPRCOMEST", true,
                   "DBMORVANE.PARAMFILIAL.IDBLPRCOMEST"}});
    // CDCLIENTE and IDTPIJURCLIE are the two hidden fields; the packet must still bring them. None
    // of these fields has an origin, unlike those of cdsParamFilial.
    expectFields(
        link.cdsLocalEntrega,
        {{"cdsLocalEntregaIDMARCADO", "IDMARCADO", ftFixedChar, 1, "IDMARCADO", true, ""},
         {"cdsLocalEntregaNRLOCALENTRCLIENTE", "NRLOCALENTRCLIENTE", ftFloat, 0, "Código", true,
          ""},
         {"cdsLocalEntregaDSLOCALENTRCLIENTE", "DSLOCALENTRCLIENTE", ftString, 30, "Descrição",
          true, ""},
         {"cdsLocalEntregaCDCLIENTE", "CDCLIENTE", ftString, 21, "CDCLIENTE", false, ""},
         {"cdsLocalEntregaNRINSJURCLIE", "NRINSJURCLIE", ftString, 20, "Inscrição", true, ""},
         {"cdsLocalEntregaNMFANTCLIE", "NMFANTCLIE", ftString, 100, "Nome Fantasia", true, ""},
         {"cdsLocalEntregaIDTPIJURCLIE", "IDTPIJURCLIE", ftString, 1, "IDTPIJURCLIE", false,
          ""}});
    // The link's typed member and the lookup by name must give the same object, not two fields
    // with equal settings. The cast brings both sides to one pointer type for the comparison.
    EXPECT_EQ(static_cast<TField *>(link.cdsLocalEntregaNRINSJURCLIE),
              link.cdsLocalEntrega->FieldByName(u"NRINSJURCLIE"_s));
}

} // namespace
