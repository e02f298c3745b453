LOAD greeting 32           # load the greeting
MOVE main                  # enter the main node
DOWN account 1 my_account  # choice 1, shown as my_account: down into account
UP 0 back                  # choice 0, shown as back: up again
HALT                       # show the menu and wait for the choice
