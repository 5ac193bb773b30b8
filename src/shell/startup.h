#pragma once
// Start-up: prepares the shared state in its fixed order, then shows the main window.
void Main();

// Ends the program as Exit does: the orderly shutdown, once no exchange with
// the ECU runs on the stack (a write or a transfer cut in its middle would
// leave the ECU half-written); one that runs on past its time is cut.
void End_Program();
// Ends the program on an end signal: as End_Program, but every wait on the
// line ends at once, so the exchanges on the stack unwind without delay.
void End_Program_Now();
