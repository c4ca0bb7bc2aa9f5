// ValidEx over a real product query: the code brought to its stored form, a keyed check that does
// not read the browse result, and its own message with the abort when the code is not registered.
#include "support/ProductDatabase.h"
#include "support/MessageRecorder.h"

#include <components/Environment.h>
#include <components/TADOIBQuery.h>
#include <components/TADOIBStringField.h>
#include <components/TPictType.h>
#include <components/ValidEx.h>

#include <vcl/Exceptions.h>
#include <vcl/TADOConnection.h>
#include <vcl/TDataSource.h>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Calls ValidEx with typed codes over a product query on a SQLite database. The code goes in by
// reference and comes back in its stored form; the answer is true, false, or a message followed by
// EAbort. The fixture sets the picture and wires connection, query and data source before each
// test, but leaves the query closed. The recorder keeps the messages shown, so a test can tell a
// silent answer from one the user sees.
class ValidExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the connection below takes its parameters from this database.
        const QString problem = database.setUp(Engine::Sqlite);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        Environment::current().clear();
        // The 0 in the second field means that literals are not stored: "1.00.333" on screen is
        // "100333" in the table.
        Environment::current().setValue(Environment::ProductPictureKey, u"9.99.999;0;_"_s);
        connection.SetParams(database.params);
        query.setObjectName(u"qryProduto"_s);
        query.SetADOConnection(&connection);
        // Several lines, an ORDER BY and an empty last line: the check has to work over a
        // statement of this shape.
        query.SQL().SetLines({u"SELECT"_s, u"   CDARVPROD, NMPRODUTO, CDPRODUTO"_s, u"FROM"_s,
                              u"   PRODUTO"_s, u"ORDER BY"_s, u"   CDARVPROD"_s, QString()});
        // The query is not open yet, so its fields are made by hand and not taken from a result.
        for (const QString &column : {u"CDARVPROD"_s, u"NMPRODUTO"_s, u"CDPRODUTO"_s}) {
            auto *field = new TADOIBStringField(&query);
            field->SetFieldName(column);
            field->SetDataSet(&query);
        }
        source.SetDataSet(&query);
    }
    // Removes the picture, which would otherwise stay set for the tests that run later.
    void TearDown() override { Environment::current().clear(); }

    ProductDatabase database;
    TADOConnection connection;
    TADOIBQuery query;
    TDataSource source;
    MessageRecorder recorder;
};

TEST_F(ValidExTest, ARegisteredCodePassesInItsStoredForm)
{
    QString code = u"1.00.333"_s;
    EXPECT_TRUE(ValidEx(&source, ptProduto, code, 0, QString(), true));
    EXPECT_EQ(code, u"100333"_s) << "the picture's literals come out";
    // Already without literals, but with a trailing blank that must come off.
    QString stored = u"100333 "_s;
    EXPECT_TRUE(ValidEx(&source, ptProduto, stored, 0, QString(), true));
    EXPECT_EQ(stored, u"100333"_s);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(query.Active()) << "the check does not open the browse result";
}

TEST_F(ValidExTest, AnUnregisteredCodeShowsItsMessageAndAborts)
{
    QString code = u"1.00.334"_s;
    EXPECT_THROW(ValidEx(&source, ptProduto, code, 0, QString(), true), EAbort);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].kind, TMsgKind::Error);
    // The message quotes the code as typed, not the stored form "100334".
    EXPECT_EQ(recorder.lastText(), u"Código '1.00.334' não cadastrado."_s);

    QString other = u"555"_s;
    // A text given by the caller replaces the built message; the abort stays the same.
    EXPECT_THROW(ValidEx(&source, ptProduto, other, 0, u"Produto não cadastrado."_s, true), EAbort);
    EXPECT_EQ(recorder.lastText(), u"Produto não cadastrado."_s);

    recorder.clear();
    EXPECT_FALSE(ValidEx(&source, ptProduto, other, 0, QString(), false));
    EXPECT_TRUE(recorder.messages.empty()) << "without raise it only answers";
}

TEST_F(ValidExTest, AShownCodeWithGapsKeepsThemInPlace)
{
    // "1.__.3__" is the code "1  3"; closing its gaps would check "13", another code.
    QString code = u"1.__.3__"_s;
    EXPECT_THROW(ValidEx(&source, ptProduto, code, 0, QString(), true), EAbort);
    // Without its literals the code is "1__3__"; the underscores turn into blanks and only those
    // at the end are cut, which leaves "1  3".
    EXPECT_EQ(code, u"1  3"_s);
    EXPECT_EQ(recorder.lastText(), u"Código '1.__.3__' não cadastrado."_s);
}

TEST_F(ValidExTest, EmptyCodesAndOtherKeys)
{
    QString empty = u"  "_s;
    // The flag lets a blank code pass; the same code without it aborts on the next line.
    EXPECT_TRUE(ValidEx(&source, ptProduto, empty, voAllowEmpty, QString(), true));
    EXPECT_THROW(ValidEx(&source, ptProduto, empty, 0, QString(), true), EAbort);

    QString internal = u"P0999"_s;
    // The last argument names the column to search in place of the usual one, here the internal
    // code.
    EXPECT_TRUE(ValidEx(&source, ptProduto, internal, 0, QString(), true, u"CDPRODUTO"_s));

    // A source with no data set is a mistake in the program, so it raises EInvalidOperation and
    // not the EAbort of a wrong code.
    TDataSource nothing;
    QString code = u"1"_s;
    EXPECT_THROW(ValidEx(&nothing, ptProduto, code, 0, QString(), true), EInvalidOperation);
}

TEST_F(ValidExTest, ADatabaseErrorPropagates)
{
    // The table does not exist. The error must reach the caller and not be taken for a code that
    // is not registered, hence also no message.
    query.SQL().SetText(u"SELECT CDARVPROD FROM TABELA_INEXISTENTE"_s);
    QString code = u"100000"_s;
    EXPECT_THROW(ValidEx(&source, ptProduto, code, 0, QString(), true), EDatabaseError);
    EXPECT_TRUE(recorder.messages.empty());
}
