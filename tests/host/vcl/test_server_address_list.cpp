// The list of application servers a link tries: the entries as written, the port of an entry
// without one, and the texts that are refused with the reason.
#include <vcl/ServerAddressList.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

namespace {

struct AddressListCase
{
    const char *name;
    QString text;
    // Given to entries that carry no port; 0 means there is none to give.
    int defaultPort;
    const char *servers; // the resolved servers as messages name them, joined by " | "
    const char *error;   // "" when well formed
};

std::ostream &operator<<(std::ostream &out, const AddressListCase &c)
{
    return out << c.name;
}

class AddressList : public ::testing::TestWithParam<AddressListCase>
{};

// Parsing and resolving are checked apart: parse() reports what is wrong with the text, while a
// missing port shows only in withDefaultPort(), which gives an empty list with error() still
// empty.
TEST_P(AddressList, ReadsTheEntriesInOrder)
{
    const AddressListCase &c = GetParam();
    const ServerAddressList list = ServerAddressList::parse(c.text);
    EXPECT_EQ(list.error().toStdString(), c.error);
    QStringList texts;
    for (const ServerAddress &server : list.withDefaultPort(c.defaultPort))
        texts.append(server.text());
    EXPECT_EQ(texts.join(u" | "_s).toStdString(), c.servers);
}

// An unbracketed entry such as "::1" is a bare IPv6 host, so it takes the default port and is
// written "[::1]:8211", while "[::1]:8212" keeps its own. Blanks around an entry are dropped,
// blanks inside one are refused, and a text of blanks alone is an empty list without an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressList,
    ::testing::Values(
        AddressListCase{"one_host_default_port", u"127.0.0.1"_s, 8211, "127.0.0.1:8211", ""},
        AddressListCase{"two_with_ports_and_blanks", u" 127.0.0.1:8211 ,127.0.0.1:8212 "_s, 0,
                        "127.0.0.1:8211 | 127.0.0.1:8212", ""},
        AddressListCase{"mixed_default_and_ipv6", u"srv-a, srv-b:8300, [::1]:8212, ::1"_s, 8211,
                        "srv-a:8211 | srv-b:8300 | [::1]:8212 | [::1]:8211", ""},
        AddressListCase{"no_port_and_no_default", u"127.0.0.1:8211, 127.0.0.1"_s, 0, "", ""},
        AddressListCase{"empty_text", u"  "_s, 8211, "", ""},
        AddressListCase{"empty_entry", u"127.0.0.1:8211,,127.0.0.1:8212"_s, 0, "",
                        "há uma entrada vazia na lista de servidores"},
        AddressListCase{"trailing_comma", u"127.0.0.1:8211,"_s, 0, "",
                        "há uma entrada vazia na lista de servidores"},
        AddressListCase{"port_out_of_range", u"127.0.0.1:8211, 127.0.0.1:70000"_s, 0, "",
                        "a entrada '127.0.0.1:70000' tem uma porta inválida (de 1 a 65535)"},
        AddressListCase{"port_not_a_number", u"127.0.0.1:http"_s, 0, "",
                        "a entrada '127.0.0.1:http' tem uma porta inválida (de 1 a 65535)"},
        AddressListCase{"empty_port", u"127.0.0.1:"_s, 8211, "",
                        "a entrada '127.0.0.1:' tem uma porta inválida (de 1 a 65535)"},
        AddressListCase{"no_host", u":8211"_s, 0, "", "a entrada ':8211' não diz o servidor"},
        AddressListCase{"unclosed_ipv6", u"[::1:8211"_s, 0, "",
                        "a entrada '[::1:8211' não fecha o endereço IPv6 com ']'"},
        AddressListCase{"blank_inside", u"127.0.0.1 8212"_s, 8211, "",
                        "a entrada '127.0.0.1 8212' tem espaços no meio"}),
    [](const ::testing::TestParamInfo<AddressListCase> &info) {
        // The name becomes part of the test's name, so it must be unique here and hold only
        // letters, digits and underscores.
        return std::string(info.param.name);
    });

} // namespace
