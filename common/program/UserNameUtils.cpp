/*
 * Returns the effective user's account name, else the USER variable, cut to 253 characters.
 */
#include "common/program/UserNameUtils.h"

#include <pwd.h>
#include <unistd.h>

QString CurrentUserName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(253);
    return qEnvironmentVariable("USER").left(253);
}
