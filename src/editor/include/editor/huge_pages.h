#pragma once

namespace segvane::editor {

// Asks the system to back the text storage's large blocks with huge pages where it can (Linux):
// a 100 MB file then takes a few hundred page faults instead of tens of thousands, which on
// virtual machines is most of the time a first load takes. Harmless elsewhere and when repeated.
void UseHugePagesForText();

}  // namespace segvane::editor
