# General dialogs of the suite: viewers, pickers, list maintenance and the on-screen keypad.
# Each dialog adds its own target_sources block and its tests below.
