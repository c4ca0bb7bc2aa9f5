/*
 * Makes up names of people, companies and delivery places by joining words from fixed lists. The
 * lists are filled once in the constructor and only read afterwards, so the sole state that moves
 * is the Prng passed to each call. How many draws a call uses depends on their outcome, so adding,
 * removing or reordering draws changes the names that follow for the same seed.
 */
#include "DemoNames.h"

#include "Prng.h"

using namespace Qt::StringLiterals;

// The branch weights add up to 100, so the 30 of branch 0001 reads as 30% of the orders. In the
// legal suffixes "Ltda" fills four of the nine entries, which makes it the most frequent pick.
// Changing a list's length or order can change the names a given seed produces.
DemoNames::DemoNames()
    : m_branches{
          {u"0001"_s, u"Matriz São Paulo"_s, 30},
          {u"0002"_s, u"Filial Campinas"_s, 18},
          {u"0003"_s, u"Filial Ribeirão Preto"_s, 12},
          {u"0004"_s, u"Filial Curitiba"_s, 15},
          {u"0005"_s, u"Filial Belo Horizonte"_s, 15},
          {u"0006"_s, u"Filial Porto Alegre"_s, 10},
      },
      m_firstNames(Prng::words(
          u"Ana|Maria|Francisca|Antônia|Adriana|Juliana|Márcia|Fernanda|Patrícia|Aline|Camila|"
          u"Beatriz|Luana|Larissa|Gabriela|Letícia|Sandra|Vanessa|Raquel|Simone|Cláudia|Débora|"
          u"José|João|Antônio|Francisco|Carlos|Paulo|Pedro|Lucas|Luiz|Marcos|Gabriel|Rafael|"
          u"Daniel|Marcelo|Bruno|Eduardo|Felipe|Rodrigo|Thiago|Gustavo|Leonardo|André|Fábio|"
          u"Sérgio|Ricardo|Matheus|Vinícius|Otávio")),
      m_middleNames(Prng::words(
          u"Aparecida|Cristina|Helena|Luiza|Eduarda|Carolina|Fernanda|Regina|Henrique|Augusto|"
          u"Vitor|Miguel|Antônio|Paulo|Roberto|César")),
      m_surnames(Prng::words(
          u"Silva|Santos|Oliveira|Souza|Rodrigues|Ferreira|Alves|Pereira|Lima|Gomes|Costa|"
          u"Ribeiro|Martins|Carvalho|Almeida|Lopes|Soares|Fernandes|Vieira|Barbosa|Rocha|Dias|"
          u"Nascimento|Andrade|Moreira|Nunes|Marques|Machado|Mendes|Freitas|Cardoso|Ramos|"
          u"Gonçalves|Santana|Teixeira|Araújo|Moura|Castro|Campos|Cavalcanti|Monteiro|Batista|"
          u"Pinto|Correia|Azevedo|Brandão|Figueiredo|Siqueira")),
      m_businessKinds(Prng::words(
          u"Supermercado|Mercado|Mercearia|Padaria|Atacadão|Distribuidora|Comercial|Empório|"
          u"Armazém|Hortifrúti|Lanchonete|Restaurante|Conveniência|Drogaria|Loja|Depósito|"
          u"Materiais de Construção|Ferragens|Papelaria|Hotel|Açougue|Casa de Carnes|Auto Posto")),
      m_businessWords(Prng::words(
          u"Boa Vista|Primavera|São Jorge|Estrela|Bom Preço|Central|Popular|Santa Luzia|Nova Era|"
          u"Ipiranga|Jardim|Progresso|União|Bom Jesus|Santo Antônio|São Francisco|Aliança|Real|"
          u"Avenida|Paraíso|Pioneiro|Vitória|Esperança|Sol Nascente|Brasil|Amizade|Família|"
          u"Recanto|Bandeirantes|Tropical|Serrano|Litoral|Cruzeiro|Flor de Lis|Dois Irmãos|"
          u"Três Irmãos|Caminho Novo|Bela Vista|Monte Alegre|Santa Rita|Vale do Sol|Pôr do Sol")),
      m_legalSuffixes(Prng::words(u"Ltda|Ltda|Ltda|Ltda|ME|EPP|S.A.|Comércio Ltda|e Cia. Ltda")),
      m_companyPlaces(Prng::words(u"Depósito|Loja|Filial|Centro de Distribuição|Almoxarifado|Galpão")),
      m_personPlaces(Prng::words(u"Escritório|Sítio|Chácara|Comercial|Casa de Praia")),
      m_places(Prng::words(
          u"Centro|Jardim América|Vila Nova|Boa Vista|Santa Cecília|Jardim Paulista|Vila Mariana|"
          u"Bela Vista|Distrito Industrial|Santo Amaro|Liberdade|Cidade Nova|Vila Rica|"
          u"Jardim das Flores|São Cristóvão|Aeroporto|Barra Funda|Guarulhos|Osasco|Santo André|"
          u"Sorocaba|Jundiaí|Piracicaba|Londrina|Maringá|Uberlândia|Contagem|Joinville|Blumenau|"
          u"Caxias do Sul|Pelotas|Goiânia|Anápolis|São José dos Campos|Taubaté|Bauru|Franca|"
          u"Limeira|Americana|Santos|Niterói|Cascavel|Ponta Grossa|Betim|Divinópolis"))
{}

// Draws a first name, two different surnames and sometimes a middle name. The short form keeps the
// first name and the last surname: "Ana Helena Silva Costa" becomes "Ana Costa".
DemoPersonName DemoNames::person(Prng &prng) const
{
    const QString &first = prng.pick(m_firstNames);
    const QString &family1 = prng.pick(m_surnames);
    QString family2 = prng.pick(m_surnames);
    // Ends only because the list holds more than one distinct surname; each repeat uses up a
    // further draw.
    while (family2 == family1)
        family2 = prng.pick(m_surnames);

    QString full = first;
    if (prng.chance(0.55))
        full += u' ' + prng.pick(m_middleNames);
    full += u' ' + family1 + u' ' + family2;
    return {full, first + u' ' + family2};
}

// Builds the trade name first and derives the legal name from it or from the same parts, so the
// two match. With "Padaria" and "Lima" the trade name is "Padaria Lima", and the legal name is
// either "Lima & Filhos Padaria Ltda" or the trade name with a suffix, such as "Padaria Lima ME".
DemoCompanyName DemoNames::company(Prng &prng) const
{
    const QString &kind = prng.pick(m_businessKinds);
    QString fantasy;
    QString legal;
    if (prng.chance(0.35)) {
        // Family businesses carry the family name.
        const QString &family = prng.pick(m_surnames);
        fantasy = kind + u' ' + family;
        if (prng.chance(0.5))
            legal = family + u" & Filhos "_s + kind + u" Ltda"_s;
        else
            legal = fantasy + u' ' + prng.pick(m_legalSuffixes);
    } else {
        fantasy = kind + u' ' + prng.pick(m_businessWords);
        legal = fantasy + u' ' + prng.pick(m_legalSuffixes);
    }
    // The present lists reach at most 51 and 37 characters, so these cuts matter only if longer
    // words are added.
    return {legal.left(100), fantasy.left(50)};
}

// The first location of a client gets a main-address kind, later ones a kind from the list for
// companies or people. With maxLength 18, "Residência Centro" (17 characters) fits, while
// "Residência Vila Nova" (20) leads to another draw.
QString DemoNames::deliveryLocation(Prng &prng, bool company, bool first, int maxLength) const
{
    QString kind;
    if (first)
        kind = company ? (prng.chance(0.5) ? u"Sede"_s : u"Matriz"_s) : u"Residência"_s;
    else
        kind = prng.pick(company ? m_companyPlaces : m_personPlaces);

    // A place that fits beside the kind; a few tries, then the kind alone.
    for (int attempt = 0; attempt < 6; ++attempt) {
        const QString text = kind + u' ' + prng.pick(m_places);
        if (text.size() <= maxLength)
            return text;
    }
    // The kind itself may be too long: "Centro de Distribuição" has 22 characters, so with a limit
    // of 20 every attempt fails and it is cut here.
    return kind.left(maxLength);
}
