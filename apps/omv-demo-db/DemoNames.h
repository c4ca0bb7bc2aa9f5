#pragma once
// Realistic Brazilian names for the demo data: branches, people, companies, delivery locations.
// Every choice comes from the Prng handed in, so the same sequence gives the same names.

#include <QString>
#include <QStringList>

#include <vector>

class Prng;

struct DemoBranch
{
    QString code;    // CDFILIAL, "0001"...
    QString name;    // NMFILIAL
    int orderWeight; // relative share of the orders
};

struct DemoPersonName
{
    QString full;      // "Maria Aparecida Souza Lima"
    QString shortName; // "Maria Lima"
};

struct DemoCompanyName
{
    QString legal;   // razão social, "Mercado Boa Vista Ltda"
    QString fantasy; // nome fantasia, "Mercado Boa Vista"
};

class DemoNames
{
public:
    DemoNames();

    const std::vector<DemoBranch> &branches() const { return m_branches; }

    DemoPersonName person(Prng &prng) const;
    DemoCompanyName company(Prng &prng) const;
    // DSLOCALENTRCLIENTE, at most maxLength characters; the first location of a client is its
    // main address (head office, or home for a person).
    QString deliveryLocation(Prng &prng, bool company, bool first, int maxLength) const;

private:
    std::vector<DemoBranch> m_branches;
    QStringList m_firstNames;
    QStringList m_middleNames;
    QStringList m_surnames;
    QStringList m_businessKinds;
    QStringList m_businessWords;
    QStringList m_legalSuffixes;
    QStringList m_companyPlaces;
    QStringList m_personPlaces;
    QStringList m_places;
};
