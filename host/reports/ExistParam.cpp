#include "ExistParam.h"

#include <vcl/TParams.h>

bool ExistParam(const TParams &params, const QString &name)
{
    // Same lookup as ParamByName, so the test and the fetch can never disagree.
    return params.FindParam(name) != nullptr;
}
