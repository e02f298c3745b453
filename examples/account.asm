CATCH locked blocked 1  # leave for the locked node while blocked is set
LOAD balance 300        # load the balance, up to 300 bytes
MAP balance             # show it
MOVE account            # enter the account node
NEXT 11 more            # choice 11, shown as more: the next page
PREVIOUS 22 less        # choice 22, shown as less: the page before
UP 0 back               # choice 0, shown as back: up to the main menu
HALT                    # show the menu and wait for the choice
CROAK retry 0           # end here when retry is set
