# A long licence is shown whole. NO asks; No returns to the licence, NO
# again and Yes end setup without installing.
window "Tessaline Installation - License Agreement"
expect-text-length 100 ${LENGTH}
click 2
window "Tessaline Installation"
expect-window-text "You hit the NO button. Tessaline will not be installed.\nIs this OK?"
click 7
window "Tessaline Installation - License Agreement"
click 2
window "Tessaline Installation"
click 6
gone "Tessaline Installation - License Agreement"
