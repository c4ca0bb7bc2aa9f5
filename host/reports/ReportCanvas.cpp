#include "ReportCanvas.h"

ReportCanvas::~ReportCanvas() = default;
