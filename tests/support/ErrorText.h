#pragma once
// The message of the VCL exception that body raises, for comparing in a test; "(no error)" when it
// raises none.
#include <vcl/Exceptions.h>

#include <functional>
#include <string>

inline std::string errorOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const Exception &error) {
        return error.Message().toStdString();
    }
    return "(no error)";
}
