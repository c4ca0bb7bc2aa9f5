/*
 * Forwards each service to the typed getter of the current environment, so defaults and exceptions
 * are the getter's; DBPictObj goes through DBPict and builds a new CodePicture at each call.
 */
#include "EnvironmentServices.h"

#include "Environment.h"

QString FiliProc()
{
    return Environment::current().branch();
}

QString NomeFiliProc()
{
    return Environment::current().branchName();
}

bool ModuFili()
{
    return Environment::current().perBranch();
}

QString WebURL()
{
    return Environment::current().serverUrl();
}

int WebPort()
{
    return Environment::current().serverPort();
}

QString DBPict(int type)
{
    return Environment::current().picture(type);
}

CodePicture DBPictObj(int type)
{
    return CodePicture(DBPict(type));
}
