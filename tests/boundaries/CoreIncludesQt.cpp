// Must not compile: the core does not use Qt.
#include <QString>
