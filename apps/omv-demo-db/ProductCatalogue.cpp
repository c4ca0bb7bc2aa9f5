/*
 * Builds a fixed tree of categories and groups with word lists, then composes names and prices
 * from it on request. Callers address the tree by category and group number; the group number may
 * run past the stored groups and then wraps round. The tree does not change after construction,
 * and the randomness comes from the caller's Prng, so the same generator state and arguments give
 * the same product. Reordering or resizing a list therefore changes the generated data even when
 * the seed stays the same.
 */
#include "ProductCatalogue.h"

#include "Prng.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Brands and product lines are shared by all categories, while items and sizes belong to one
// group. The two lists play different parts: a brand is drawn at random for a product name, but a
// line is chosen by its position, so the order of m_lines decides which suffix the repeated groups
// get first.
ProductCatalogue::ProductCatalogue()
    : m_brands(Prng::words(u"Campo Bom|Vale Verde|Serra Azul|Boa Safra|Nossa Terra|Estrela do Sul|"
                     u"Bela Vista|Sol Nascente|Rio Claro|Santa Clara|Bom Gosto|Pantanal|Mar Azul|"
                     u"Horizonte|Ipê Amarelo|Jequitibá|Guará|Cristal|Maestro|Casa Nobre|"
                     u"Terra Firme|Lumiar|Pérola|Capital")),
      m_lines(Prng::words(u"Premium|Econômica|Profissional|Atacado|Importada|Institucional|Especial|"
                    u"Clássica|Regional|Exportação|Tradicional|Gourmet|Compacta"))
{
    // Items and sizes are split at '|', so no entry can contain that character. Adjacent literals
    // are joined before the split: where a line breaks inside an item, as in "Feijão " and
    // "Preto", the space at the end of the first piece is part of the name. A stray '|' at either
    // end of a list would add an empty entry that could be picked.
    const auto group = [](QStringView name, QStringView items, QStringView sizes) {
        return Group{name.toString(), Prng::words(items), Prng::words(sizes)};
    };

    // Each entry gives the name, the lowest and highest base price in cents, and the groups; 300
    // and 6000 stand for 3.00 and 60.00. The lower bound must stay above zero because
    // basePriceCents divides by it, and a category needs at least one group because the group
    // number is reduced modulo their count. Positions are the numbers callers use, so a category
    // or group inserted in the middle renumbers those after it.
    m_categories = {
        {u"Alimentos"_s,
         300,
         6000,
         {
             group(u"Arroz e Feijão",
                   u"Arroz Branco Tipo 1|Arroz Parboilizado|Arroz Integral|Feijão Carioca|Feijão "
                   u"Preto|Feijão Fradinho",
                   u"1 kg|2 kg|5 kg"),
             group(u"Massas",
                   u"Macarrão Espaguete|Macarrão Parafuso|Macarrão Penne|Lasanha|Talharim|Macarrão "
                   u"Instantâneo",
                   u"80 g|500 g|1 kg"),
             group(u"Farinhas e Fermentos",
                   u"Farinha de Trigo|Farinha de Mandioca|Fubá|Amido de Milho|Fermento em "
                   u"Pó|Polvilho Doce",
                   u"500 g|1 kg|5 kg"),
             group(u"Óleos e Azeites",
                   u"Óleo de Soja|Óleo de Girassol|Azeite Extravirgem|Óleo de Milho|Óleo de Canola",
                   u"500 ml|900 ml|1 L"),
             group(u"Açúcar e Café",
                   u"Açúcar Refinado|Açúcar Cristal|Açúcar Mascavo|Café Torrado e Moído|Café em "
                   u"Grãos",
                   u"500 g|1 kg|2 kg"),
             group(u"Enlatados e Conservas",
                   u"Milho Verde|Ervilha|Sardinha em Óleo|Atum Sólido|Extrato de Tomate|Palmito",
                   u"170 g|200 g|300 g"),
             group(u"Biscoitos",
                   u"Biscoito Cream Cracker|Biscoito Maisena|Biscoito Recheado|Rosquinha de "
                   u"Coco|Biscoito de Polvilho",
                   u"100 g|200 g|400 g"),
             group(u"Laticínios",
                   u"Leite UHT Integral|Leite UHT Desnatado|Creme de Leite|Leite Condensado|Queijo "
                   u"Ralado|Manteiga",
                   u"200 g|395 g|1 L"),
         }},
        {u"Bebidas"_s,
         200,
         12000,
         {
             group(u"Refrigerantes",
                   u"Refrigerante de Cola|Refrigerante de Guaraná|Refrigerante de "
                   u"Laranja|Refrigerante de Limão|Soda Limonada",
                   u"350 ml|600 ml|2 L"),
             group(u"Sucos e Néctares",
                   u"Suco de Uva Integral|Néctar de Pêssego|Néctar de Manga|Suco de Laranja|Suco "
                   u"de Caju Concentrado",
                   u"200 ml|1 L|1,5 L"),
             group(u"Águas", u"Água Mineral sem Gás|Água Mineral com Gás|Água de Coco|Água Tônica",
                   u"500 ml|1,5 L|5 L"),
             group(u"Cervejas",
                   u"Cerveja Pilsen|Cerveja Puro Malte|Cerveja sem Álcool|Cerveja de Trigo",
                   u"350 ml|473 ml|600 ml"),
             group(u"Vinhos e Destilados",
                   u"Vinho Tinto Seco|Vinho Branco Suave|Cachaça Envelhecida|Espumante Brut|Licor "
                   u"de Jabuticaba",
                   u"750 ml|1 L"),
             group(u"Energéticos e Isotônicos",
                   u"Bebida Energética|Isotônico Limão|Isotônico Tangerina|Chá Gelado de Pêssego",
                   u"250 ml|473 ml|500 ml"),
         }},
        {u"Limpeza"_s,
         300,
         8000,
         {
             group(u"Lavanderia",
                   u"Sabão em Pó|Sabão Líquido|Amaciante|Alvejante sem Cloro|Tira-Manchas",
                   u"1 kg|2 L|5 L"),
             group(u"Limpeza Geral",
                   u"Desinfetante Lavanda|Limpador Multiuso|Água Sanitária|Limpa "
                   u"Vidros|Lustra-Móveis",
                   u"500 ml|1 L|2 L|5 L"),
             group(u"Cozinha",
                   u"Detergente Neutro|Detergente Limão|Sabão em Barra|Esponja Dupla Face|Palha de "
                   u"Aço",
                   u"500 ml|1 kg|pacote com 8"),
             group(u"Utensílios de Limpeza",
                   u"Vassoura de Pelo|Rodo de Alumínio|Pano de Chão|Balde Plástico|Luva de Látex",
                   u"unidade|pacote com 3|tamanho M"),
             group(u"Descartáveis",
                   u"Saco de Lixo|Papel Toalha|Guardanapo de Papel|Copo Descartável|Filme de PVC",
                   u"30 L|100 L|pacote com 50|pacote com 100"),
         }},
        {u"Higiene e Beleza"_s,
         300,
         9000,
         {
             group(u"Cabelos",
                   u"Xampu Anticaspa|Condicionador Hidratante|Creme para Pentear|Xampu "
                   u"Infantil|Máscara Capilar",
                   u"200 ml|350 ml|1 L"),
             group(u"Banho",
                   u"Sabonete em Barra|Sabonete Líquido|Desodorante Aerossol|Desodorante "
                   u"Roll-on|Talco",
                   u"90 g|150 ml|250 ml"),
             group(u"Higiene Bucal",
                   u"Creme Dental|Escova Dental Macia|Enxaguante Bucal|Fio Dental",
                   u"90 g|500 ml|50 m"),
             group(
                 u"Papel Higiênico e Fraldas",
                 u"Papel Higiênico Folha Dupla|Fralda Infantil|Lenço Umedecido|Absorvente com Abas",
                 u"pacote com 4|pacote com 12|tamanho G"),
             group(u"Cuidados com a Pele",
                   u"Protetor Solar FPS 50|Hidratante Corporal|Creme para as Mãos|Repelente",
                   u"120 ml|200 ml|400 ml"),
         }},
        {u"Papelaria e Escritório"_s,
         200,
         30000,
         {
             group(u"Papéis",
                   u"Papel Sulfite A4|Papel Cartão|Bloco Adesivo|Envelope Pardo|Etiqueta Adesiva",
                   u"pacote com 100|resma com 500|caixa com 10"),
             group(u"Escrita",
                   u"Caneta Esferográfica Azul|Lápis Preto nº 2|Marca-Texto Amarelo|Corretivo "
                   u"Líquido|Borracha Branca",
                   u"unidade|caixa com 12|caixa com 50"),
             group(
                 u"Cadernos e Agendas",
                 u"Caderno Universitário|Caderno Brochura|Agenda Anual|Fichário|Bloco de Anotações",
                 u"96 folhas|200 folhas|10 matérias"),
             group(u"Organização",
                   u"Pasta Suspensa|Grampeador de Mesa|Clipes Galvanizados|Arquivo Morto|Pasta com "
                   u"Elástico",
                   u"unidade|caixa com 100|pacote com 10"),
             group(u"Informática",
                   u"Cartucho de Tinta Preto|Toner para Impressora|Mouse Óptico USB|Pen "
                   u"Drive|Teclado USB",
                   u"unidade|16 GB|64 GB"),
         }},
        {u"Utilidades Domésticas"_s,
         1000,
         40000,
         {
             group(u"Panelas e Utensílios",
                   u"Panela de Alumínio|Frigideira Antiaderente|Jogo de Talheres|Tábua de "
                   u"Corte|Garrafa Térmica",
                   u"unidade|20 cm|24 cm|1 L"),
             group(
                 u"Mesa e Copa",
                 u"Jogo de Copos|Prato Raso|Xícara de Porcelana|Jarra de Vidro|Travessa Refratária",
                 u"unidade|jogo com 6|1,5 L"),
             group(u"Organização da Casa",
                   u"Caixa Organizadora|Cabide de Plástico|Varal de Chão|Cesto de Roupa",
                   u"unidade|pacote com 10|30 L"),
             group(u"Cama e Banho",
                   u"Toalha de Banho|Jogo de Lençol Solteiro|Travesseiro|Cobertor Casal|Toalha de "
                   u"Rosto",
                   u"unidade|70 x 140 cm|casal"),
         }},
        {u"Ferramentas e Ferragens"_s,
         800,
         90000,
         {
             group(u"Ferramentas Manuais",
                   u"Martelo de Unha|Chave de Fenda|Alicate Universal|Trena de Aço|Serrote|Chave "
                   u"Inglesa",
                   u"unidade|8 pol.|5 m"),
             group(u"Ferramentas Elétricas",
                   u"Furadeira de Impacto|Parafusadeira a Bateria|Esmerilhadeira Angular|Serra "
                   u"Tico-Tico|Lixadeira Orbital",
                   u"127 V|220 V|bivolt"),
             group(u"Fixação",
                   u"Parafuso Sextavado|Prego com Cabeça|Bucha de Nylon|Arruela Lisa|Rebite de "
                   u"Alumínio",
                   u"caixa com 100|1 kg|pacote com 50"),
             group(u"Cadeados e Fechaduras",
                   u"Cadeado de Latão|Fechadura Externa|Dobradiça de Aço|Trinco|Puxador",
                   u"30 mm|40 mm|unidade"),
             group(u"Pintura",
                   u"Tinta Acrílica Branca|Massa Corrida|Rolo de Lã|Pincel Chato|Lixa d'Água|Fita "
                   u"Crepe",
                   u"3,6 L|18 L|unidade"),
         }},
        {u"Material Elétrico"_s,
         400,
         60000,
         {
             group(u"Fios e Cabos",
                   u"Cabo Flexível 2,5 mm²|Cabo Flexível 4 mm²|Fio Paralelo|Cabo PP|Cabo de Rede",
                   u"rolo de 50 m|rolo de 100 m|metro"),
             group(u"Iluminação",
                   u"Lâmpada LED Bulbo|Lâmpada Tubular LED|Luminária de Sobrepor|Refletor LED|Fita "
                   u"de LED",
                   u"9 W|12 W|18 W|50 W"),
             group(u"Tomadas e Interruptores",
                   u"Tomada 2P+T 10 A|Tomada 2P+T 20 A|Interruptor Simples|Interruptor "
                   u"Paralelo|Espelho Cego",
                   u"branca|preta|unidade"),
             group(
                 u"Disjuntores e Quadros",
                 u"Disjuntor Monopolar|Disjuntor Bipolar|Quadro de Distribuição|Protetor de Surto",
                 u"16 A|32 A|12 posições"),
             group(u"Extensões e Adaptadores",
                   u"Extensão Elétrica|Filtro de Linha|Adaptador de Tomada|Benjamim",
                   u"3 m|5 m|unidade"),
         }},
        {u"Material Hidráulico"_s,
         300,
         120000,
         {
             group(u"Tubos e Conexões",
                   u"Tubo de PVC Soldável|Joelho 90°|Luva Soldável|Tê Soldável|Adaptador Soldável",
                   u"20 mm|25 mm|32 mm"),
             group(u"Registros e Válvulas",
                   u"Registro de Gaveta|Registro de Pressão|Válvula de Retenção|Torneira Boia",
                   u"1/2 pol.|3/4 pol.|1 pol."),
             group(u"Caixas d'Água",
                   u"Caixa d'Água de Polietileno|Tampa para Caixa d'Água|Cisterna",
                   u"500 L|1.000 L|2.000 L"),
             group(
                 u"Metais Sanitários",
                 u"Torneira de Parede|Chuveiro Elétrico|Ducha Higiênica|Sifão Sanfonado|Misturador",
                 u"unidade|127 V|220 V"),
             group(u"Vedação", u"Fita Veda Rosca|Adesivo para PVC|Silicone Incolor|Anel de Vedação",
                   u"18 mm x 10 m|75 g|280 g"),
         }},
    };
}

// The number must lie in 0 to categoryCount() - 1; at() throws std::out_of_range otherwise. Unlike
// the group and product names, this one is not cut to a length.
QString ProductCatalogue::categoryName(int category) const
{
    return m_categories.at(std::size_t(category)).name;
}

// Maps a group number of any size to a stored group. The reference points into m_categories, so it
// is valid as long as the catalogue lives.
const ProductCatalogue::Group &ProductCatalogue::group(int category, int group) const
{
    const auto &groups = m_categories.at(std::size_t(category)).groups;
    // Wraps round past the last group: with the eight groups of the first category, numbers 1 and
    // 9 both reach "Massas". Only the group is wrapped; a category number out of range still
    // throws.
    return groups.at(std::size_t(group) % groups.size());
}

// The parameter is called groupIndex here because one named group would hide the method that the
// body calls.
QString ProductCatalogue::groupName(int category, int groupIndex, int maxLength) const
{
    const auto &groups = m_categories.at(std::size_t(category)).groups;
    // Counts how often the stored groups have been used up: with eight groups, numbers 0 to 7 are
    // round 0 and keep their plain names, 8 to 15 are round 1, and so on.
    const int round = groupIndex / int(groups.size());
    QString name = group(category, groupIndex).name;
    if (round > 0) {
        // Round 1 takes the first line, hence the - 1. When the lines run out, a number keeps the
        // names distinct: with 13 lines and eight groups, number 112 is round 14 and gives "Arroz
        // e Feijão - Linha 15". The + 1 counts the plain round as the first.
        const QString line =
            round <= m_lines.size() ? m_lines.at(round - 1) : QString::number(round + 1);
        name += u" - Linha "_s + line;
    }
    // The cut falls on the end, where the distinguishing suffix is. At 16 characters, "Massas -
    // Linha Premium" and "Massas - Linha Profissional" both become "Massas - Linha P", so
    // maxLength has to leave room for the line if names must differ.
    return name.left(maxLength);
}

// Groups that differ only by their product line draw from the same lists, since the wrapped group
// is used and the line is not part of the name. Nothing prevents repeats: two calls can return the
// same name.
QString ProductCatalogue::productName(int category, int groupIndex, Prng &prng, int maxLength) const
{
    const Group &g = group(category, groupIndex);
    // The three draws are separate statements so that their order is fixed; inside one expression
    // the compiler could choose it, and the same seed could then give different names. The brand
    // is drawn even if it is dropped below, which keeps the generator's later values independent
    // of maxLength.
    const QString &item = prng.pick(g.items);
    const QString &brand = prng.pick(m_brands);
    const QString &size = prng.pick(g.sizes);

    QString name = item + u' ' + brand + u' ' + size;
    // With a limit of 30, "Macarrão Espaguete Campo Bom 500 g" has 34 characters and becomes
    // "Macarrão Espaguete 500 g", with 24. Dropping the brand first saves the size, which a plain
    // cut would remove.
    if (name.size() > maxLength)
        name = item + u' ' + size; // long item names do without the brand
    // Takes effect only when item and size alone are still too long.
    return name.left(maxLength);
}

// Uses one draw from the generator per price. The group plays no part, so all groups of a category
// share its price range.
qint64 ProductCatalogue::basePriceCents(int category, Prng &prng) const
{
    // Log-uniform between the category's bounds: many cheap products, a few dear ones.
    const Category &c = m_categories.at(std::size_t(category));
    // Dividing as double keeps the fraction: 90000 / 800 is 112.5, and an integer 112 would lower
    // the top price to 89600.
    const double ratio = double(c.maxCents) / double(c.minCents);
    // A draw of 0 gives the lower bound and 0.5 the geometric mean: for 300 to 6000 the ratio is
    // 20, and 300 times its square root rounds to 1342. Half of the prices thus fall below about
    // 13.42, although the middle of the range is 31.50. The draw stays below 1, but rounding can
    // still reach the upper bound.
    return qint64(std::llround(double(c.minCents) * std::pow(ratio, prng.unit())));
}
