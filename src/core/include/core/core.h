#pragma once

// The whole core interface: the message logic, without any GUI.
#include "core/about_text.h"
#include "core/ascii_codes.h"
#include "core/caret.h"
#include "core/click_times.h"
#include "core/dictionary.h"
#include "core/hl7_definitions.h"
#include "core/markers.h"
#include "core/message_file.h"
#include "core/message_file_io.h"
#include "core/message_view.h"
#include "core/placement.h"
#include "core/types.h"
#include "core/version_info.h"
#include "core/windows1252.h"
