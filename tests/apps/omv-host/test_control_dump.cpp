// The control dump over a small screen of real VCL controls: what each control reports, own and
// effective flags, geometry within the parent, focus and the order Tab visits.
#include "ControlDump.h"

#include <vcl/TComboBox.h>
#include <vcl/TEdit.h>
#include <vcl/TForm.h>
#include <vcl/TGroupBox.h>
#include <vcl/TLabel.h>
#include <vcl/TMaskEdit.h>
#include <vcl/TRadioButton.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The parent passed to the constructor owns the widget, so callers keep the pointer without
// deleting it. The object name is what the dump reports as the control's name, and control()
// searches by it.
template <class T> T *named(QWidget *parent, const QString &name)
{
    auto *w = new T(parent);
    w->setObjectName(name);
    return w;
}

// Every test gets a freshly built form. SetUp creates the controls, shows the form and gives one
// edit the focus; the tests then capture a dump and look controls up by object name. The expected
// Tab order matches the order in which SetUp creates the controls, so moving a creation line can
// change what the last fixture test must expect.
class ControlDumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form.setObjectName(u"frmProva"_s);
        form.SetCaption(u"Prova de Controles"_s);
        form.resize(400, 300);
        combo = named<TComboBox>(&form, u"cbbRelatorio"_s);
        combo->SetItems({u"Primeiro"_s, u"Segundo"_s});
        // The index counts from zero, so 1 selects "Segundo", the text the dump is expected to
        // report beside itemIndex 1.
        combo->SetItemIndex(1);
        combo->SetBounds(8, 8, 150, 22);
        label = named<TLabel>(&form, u"lblCodigo"_s);
        label->SetCaption(u"Código"_s);
        label->SetTag(5);
        label->SetBounds(8, 40, 60, 16);
        edit = named<TEdit>(&form, u"edtCodigo"_s);
        edit->SetText(u"abc"_s);
        edit->SetBounds(70, 40, 80, 21);
        box = named<TGroupBox>(&form, u"grbOpcao"_s);
        box->SetCaption(u"Opção"_s);
        box->SetBounds(8, 70, 200, 80);
        first = named<TRadioButton>(box, u"rbtPrimeira"_s);
        first->SetCaption(u"Primeira"_s);
        first->SetBounds(10, 20, 100, 17);
        first->SetChecked(true);
        second = named<TRadioButton>(box, u"rbtSegunda"_s);
        second->SetBounds(10, 40, 100, 17);
        // This button is disabled by its own flag, while its sibling is disabled only through the
        // box. The pair lets the tests tell a control's own flag from the effect of its parent.
        second->SetEnabled(false);
        box->SetEnabled(false);
        mask = named<TMaskEdit>(&form, u"medProduto"_s);
        // The 0 in the mask's second field keeps the literal dots out of the stored text. With
        // 123456 set below, the text stays 123456 while the edit shows 1.23.456, and the dump has
        // to report both forms.
        mask->SetEditMask(u"9.99.999;0;_"_s);
        mask->SetText(u"123456"_s);
        mask->SetBounds(8, 160, 80, 21);
        hidden = named<TEdit>(&form, u"edtOculto"_s);
        hidden->SetVisible(false);
        // A bare QWidget whose name starts with qt_ stands for a toolkit's internal part. It is a
        // direct child of the form like the others, yet the dump must leave it out.
        internal = named<QWidget>(&form, u"qt_parte_interna"_s);
        form.show();
        QApplication::setActiveWindow(&form);
        // Keyboard focus is only given inside the active window, so the wait must come before
        // SetFocus. If activation times out, the fatal assertion makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->SetFocus();
        QApplication::processEvents();
    }

    // Returns the first entry with the given name. A missing control is recorded as a failure here
    // because the empty object returned would otherwise satisfy checks such as EXPECT_FALSE on a
    // flag: toBool() on an absent key gives false.
    QJsonObject control(const QJsonObject &dump, const QString &name)
    {
        for (const QJsonValue &v : dump.value(u"controls"_s).toArray()) {
            if (v.toObject().value(u"name"_s).toString() == name)
                return v.toObject();
        }
        ADD_FAILURE() << "no control " << name.toStdString();
        return {};
    }

    // Held by value, the form deletes its child widgets when the fixture is destroyed. The
    // pointers below do not own anything.
    TForm form;
    TComboBox *combo = nullptr;
    TLabel *label = nullptr;
    TEdit *edit = nullptr;
    TGroupBox *box = nullptr;
    TRadioButton *first = nullptr;
    TRadioButton *second = nullptr;
    TMaskEdit *mask = nullptr;
    TEdit *hidden = nullptr;
    QWidget *internal = nullptr;
};

} // namespace

TEST_F(ControlDumpTest, DescribesEachControlAsTheUserSeesIt)
{
    const QJsonObject dump = ControlDump::capture(&form);
    const QJsonObject screen = dump.value(u"screen"_s).toObject();
    EXPECT_EQ(screen.value(u"name"_s).toString(), u"frmProva"_s);
    EXPECT_EQ(screen.value(u"class"_s).toString(), u"TForm"_s);
    EXPECT_EQ(screen.value(u"caption"_s).toString(), u"Prova de Controles"_s);
    EXPECT_EQ(dump.value(u"focusedControl"_s).toString(), u"edtCodigo"_s);

    const QJsonObject lbl = control(dump, u"lblCodigo"_s);
    EXPECT_EQ(lbl.value(u"class"_s).toString(), u"TLabel"_s);
    EXPECT_EQ(lbl.value(u"caption"_s).toString(), u"Código"_s);
    EXPECT_EQ(lbl.value(u"tag"_s).toInt(), 5);
    EXPECT_EQ(lbl.value(u"parent"_s).toString(), u"frmProva"_s);

    const QJsonObject edt = control(dump, u"edtCodigo"_s);
    EXPECT_EQ(edt.value(u"text"_s).toString(), u"abc"_s);
    EXPECT_TRUE(edt.value(u"focused"_s).toBool());
    // The whole object is compared, so an extra or missing key fails as well as a wrong number.
    // The values are those SetUp passed to SetBounds.
    EXPECT_EQ(edt.value(u"geometry"_s).toObject(),
              (QJsonObject{{u"x"_s, 70}, {u"y"_s, 40}, {u"width"_s, 80}, {u"height"_s, 21}}));

    const QJsonObject cbb = control(dump, u"cbbRelatorio"_s);
    EXPECT_EQ(cbb.value(u"text"_s).toString(), u"Segundo"_s);
    EXPECT_EQ(cbb.value(u"itemIndex"_s).toInt(), 1);
    EXPECT_FALSE(cbb.value(u"focused"_s).toBool());

    const QJsonObject med = control(dump, u"medProduto"_s);
    EXPECT_EQ(med.value(u"class"_s).toString(), u"TMaskEdit"_s);
    EXPECT_EQ(med.value(u"text"_s).toString(), u"123456"_s);
    EXPECT_EQ(med.value(u"editText"_s).toString(), u"1.23.456"_s);
    EXPECT_EQ(med.value(u"editMask"_s).toString(), u"9.99.999;0;_"_s);

    const QJsonObject hid = control(dump, u"edtOculto"_s);
    // The edit was hidden by its own flag on a visible form, so both the own and the effective
    // value must be false.
    EXPECT_FALSE(hid.value(u"visible"_s).toBool());
    EXPECT_FALSE(hid.value(u"visibleInEffect"_s).toBool());

    for (const QJsonValue &v : dump.value(u"controls"_s).toArray())
        EXPECT_FALSE(v.toObject().value(u"name"_s).toString().startsWith(u"qt_"_s));
}

TEST_F(ControlDumpTest, KeepsOwnFlagsApartFromTheEffectOfADisabledBox)
{
    const QJsonObject dump = ControlDump::capture(&form);
    const QJsonObject grb = control(dump, u"grbOpcao"_s);
    EXPECT_EQ(grb.value(u"caption"_s).toString(), u"Opção"_s);
    EXPECT_FALSE(grb.value(u"enabled"_s).toBool());

    const QJsonObject rbt1 = control(dump, u"rbtPrimeira"_s);
    EXPECT_EQ(rbt1.value(u"parent"_s).toString(), u"grbOpcao"_s);
    EXPECT_TRUE(rbt1.value(u"checked"_s).toBool());
    // The button itself was never disabled; only its box was. Its own flag therefore stays true
    // while enabledInEffect is false.
    EXPECT_TRUE(rbt1.value(u"enabled"_s).toBool()) << "its own flag survives the box";
    EXPECT_FALSE(rbt1.value(u"enabledInEffect"_s).toBool());
    EXPECT_EQ(rbt1.value(u"geometry"_s).toObject().value(u"x"_s).toInt(), 10)
        << "geometry is relative to the box";

    const QJsonObject rbt2 = control(dump, u"rbtSegunda"_s);
    EXPECT_FALSE(rbt2.value(u"checked"_s).toBool());
    EXPECT_FALSE(rbt2.value(u"enabled"_s).toBool());
}

TEST_F(ControlDumpTest, TabOrderListsWhatTabVisits)
{
    EXPECT_EQ(ControlDump::tabOrder(&form),
              (QStringList{u"cbbRelatorio"_s, u"edtCodigo"_s, u"medProduto"_s}))
        << "labels, hidden controls and a disabled box's buttons take no Tab";
    // Enabling the box frees rbtPrimeira, which then appears between edtCodigo and medProduto,
    // where its box was created. rbtSegunda stays out: it is unchecked, and its own flag is still
    // false.
    box->SetEnabled(true);
    EXPECT_EQ(ControlDump::tabOrder(&form),
              (QStringList{u"cbbRelatorio"_s, u"edtCodigo"_s, u"rbtPrimeira"_s, u"medProduto"_s}))
        << "only the checked button of a box is a tab stop";
}

TEST(ControlDump, WithoutAScreenSaysSo)
{
    const QJsonObject dump = ControlDump::capture(nullptr);
    // isNull() is true only for an explicit JSON null; an absent key yields an undefined value and
    // would fail. The screen key must therefore be present even without a form.
    EXPECT_TRUE(dump.value(u"screen"_s).isNull());
    EXPECT_TRUE(dump.value(u"controls"_s).toArray().isEmpty());
    EXPECT_TRUE(dump.value(u"tabOrder"_s).toArray().isEmpty());
}
