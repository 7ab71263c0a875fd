#include "ui/Resources.h"

#include <QtGlobal>

void initResources()
{
    Q_INIT_RESOURCE(tollivar_ui);
}
