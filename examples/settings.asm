RELOAD language   # load the language setting again
MOVE settings     # enter the settings node
MOUT language 1   # show choice 1 as language
MOUT back 0       # show choice 0 as back
HALT              # wait for the choice
INCMP language 1  # choice 1: go to language
INCMP _ 0         # choice 0: up
