#pragma once
// The remote data module "Omv07230.rdmMovPed" of the order-movement screen:
//
//   GetParamFilial(branch code, by value)
//     the PARAMFILIAL rows of that branch: CDFILIAL string(4), IDBLPRCOMEST string(1); no row
//     when the branch has none.
//   getLocalDeEntrega(client selection list string, by reference)
//     one row per delivery location of the listed clients, in the order of the list and then by
//     location number: IDMARCADO fixedchar(1) (always "N": nothing is marked yet),
//     NRLOCALENTRCLIENTE float, DSLOCALENTRCLIENTE string(30), CDCLIENTE string(21),
//     NRINSJURCLIE string(20), NMFANTCLIE string(100), IDTPIJURCLIE string(1).
//     The argument comes back as the canonical form of the list that was read (each key once, in
//     the order given, ",K1,K2,", or empty when it held no key).
#include "RemoteDataModule.h"

const RemoteDataModule &movPedModule();
