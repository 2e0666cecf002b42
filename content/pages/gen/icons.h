#pragma once
// The button pictures of both programs.

#include <QImage>
#include <QStringList>

namespace gen {

// Every icon name, in a fixed order.
QStringList iconNames();
// One icon as a size × size picture with alpha; throws for an unknown name.
QImage renderIcon(const QString &name, int size);

} // namespace gen
