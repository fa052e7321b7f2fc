// Registration of the viewer's compiled-in resources.
#include "app/ViewerResources.h"

#include <QtGlobal>

void initViewerResources()
{
    Q_INIT_RESOURCE(images);
    Q_INIT_RESOURCE(palettes);
}
