// Every themed widget kind at once, for a form that uses them all (the
// program's main window). Each kind has a header of its own.
#pragma once

#include "kit/button.h"
#include "kit/canvas.h"
#include "kit/combo_box.h"
#include "kit/entry.h"
#include "kit/frame.h"
#include "kit/label.h"
#include "kit/text_box.h"
#include "kit/widget.h"
