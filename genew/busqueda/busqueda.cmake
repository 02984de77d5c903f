# Search: the general and classic search forms, the procedures that open them from a code
# prompt, and the filter builder.
