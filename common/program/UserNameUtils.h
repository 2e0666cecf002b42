#pragma once
#include <QString>

// The login name of the current user; empty when the system does not say.
QString CurrentUserName();
