#pragma once
// Start-up: prepares the shared state in its fixed order, then shows the main window.
void Main();
