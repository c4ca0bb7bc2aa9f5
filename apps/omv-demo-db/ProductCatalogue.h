#pragma once
// What the demo shop sells: the level-1 categories and level-2 groups of the product tree, and
// Portuguese product names and price ranges for the level-3 products under them.

#include <QString>
#include <QStringList>

#include <vector>

class Prng;

class ProductCatalogue
{
public:
    ProductCatalogue();

    int categoryCount() const { return int(m_categories.size()); }
    QString categoryName(int category) const;

    // Name of the level-2 group number `group` (0-based) of a category. Past the catalogue's own
    // groups the names repeat with a product line added ("Massas - Linha Premium").
    QString groupName(int category, int group, int maxLength) const;

    // A product name for the level-2 group: item, brand and size, at most maxLength characters.
    QString productName(int category, int group, Prng &prng, int maxLength) const;

    // A base price in cents for a product of the category.
    qint64 basePriceCents(int category, Prng &prng) const;

private:
    struct Group
    {
        QString name;
        QStringList items;
        QStringList sizes;
    };
    struct Category
    {
        QString name;
        qint64 minCents;
        qint64 maxCents;
        std::vector<Group> groups;
    };

    const Group &group(int category, int group) const;

    std::vector<Category> m_categories;
    QStringList m_brands;
    QStringList m_lines;
};
