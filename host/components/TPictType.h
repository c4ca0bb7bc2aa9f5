#pragma once
// The code pictures the environment keeps (DBPict, DBPictObj): the product-tree code first.
enum TPictType : int { ptProduto = 0, ptCpf = 1, ptCnpj = 2 };
