LOAD greeting 32           # load the greeting
MAP greeting               # show it
MOVE main                  # enter the main node
DOWN account 1 my_account  # choice 1, shown as my_account: down into account
DOWN settings 2 settings   # choice 2, shown as settings: down into settings
UP 0 quit                  # choice 0, shown as quit: up and out
HALT                       # show the menu and wait for the choice
INCMP * main               # any other input: the main menu again
