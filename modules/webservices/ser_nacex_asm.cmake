# Filled by the unit's own sources and tests.
