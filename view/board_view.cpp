#include "view/board_view.h"

BoardViewRecord BoardView;
