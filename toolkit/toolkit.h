#pragma once
// Everything an editor needs from the toolkit.
#include "ceditor.h"
#include "canimknob.h"
#include "cbitmap.h"
#include "ccontrol.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "cgeometry.h"
#include "cmoviebitmap.h"
#include "conoffbutton.h"
#include "creferencecounter.h"
#include "ctextlabel.h"
#include "cview.h"
