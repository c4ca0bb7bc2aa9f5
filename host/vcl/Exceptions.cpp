#include "Exceptions.h"

// Out-of-line destructors anchor the vtables and type information in this library, so an
// exception thrown in a package is caught by type in the host.
Exception::~Exception() = default;
EAbort::~EAbort() = default;
EDatabaseError::~EDatabaseError() = default;
EConvertError::~EConvertError() = default;
EInvalidOperation::~EInvalidOperation() = default;
ESocketConnectionError::~ESocketConnectionError() = default;

void Abort()
{
    throw EAbort();
}
